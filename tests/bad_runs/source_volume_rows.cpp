// Bad runs: the source volume.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bad_runs/bad_run.h"
#include "tests/bad_runs/hostile_inputs.h"
#include "tests/bad_runs/work_folder.h"
#include "tests/expected_messages.h"
#include "tests/fixtures/fixture_series.h"

namespace fs = std::filesystem;

namespace badruns {

std::vector<BadRun> sourceVolumeRows()
{
    return {
        {"missing_source_volume",
         [](RowSetup& s) { writeStandardInputs(s); return Arguments{"-R", "ref", "-S", "missing.img", "-o", "out"}; },
         1, kSourceError, "out", kNoOutputFolder},
        {"source_volume_pair_of_folders",
         [](RowSetup& s) {
             writeStandardInputs(s);
             fs::create_directories(s.path("folder.hdr"));
             fs::create_directories(s.path("folder.img"));
             return Arguments{"-R", "ref", "-S", "folder.img", "-o", "out"};
         },
         1, kSourceError, "out", kNoOutputFolder},
        {"header_announcing_far_more_voxels_than_the_image_holds",
         [](RowSetup& s) {
             writeStandardInputs(s);
             EXPECT_TRUE(writeLyingVolume(s.path("vol"), 512, 512, 512, 128));
             return standardArguments();
         },
         1, kSourceError, "out", kNoOutputFolder},
        {"image_cut_mid_slice",
         [](RowSetup& s) {
             writeStandardInputs(s);
             EXPECT_TRUE(cutFile(s.path("vol.img"), 8 * 8 * 2 * 2 + 10));
             return standardArguments();
         },
         1, kSourceError, "out", kNoOutputFolder},
        {"dims_giving_2_to_the_31_voxels",
         [](RowSetup& s) {
             writeStandardInputs(s);
             EXPECT_TRUE(writeLyingVolume(s.path("vol"), 2048, 1024, 1024, 4096));
             return standardArguments();
         },
         1, kSourceError, "out", kNoOutputFolder},
        {"dims_giving_32767_cubed_voxels",
         [](RowSetup& s) {
             writeStandardInputs(s);
             EXPECT_TRUE(writeLyingVolume(s.path("vol"), 32767, 32767, 32767, 4096));
             return standardArguments();
         },
         1, kSourceError, "out", kNoOutputFolder},
        {"unreadable_datatype",
         [](RowSetup& s) {
             writeStandardInputs(s);
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4, 64));
             return standardArguments();
         },
         1, kSourceError, "out", kNoOutputFolder},

    };
}

}  // namespace badruns
