// Bad runs: the reference folder.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bad_runs/bad_run.h"
#include "tests/bad_runs/hostile_inputs.h"
#include "tests/bad_runs/output_values.h"
#include "tests/bad_runs/work_folder.h"
#include "tests/expected_messages.h"
#include "tests/fixtures/fixture_series.h"

namespace fs = std::filesystem;

namespace badruns {

std::vector<BadRun> referenceFolderRows()
{
    return {
        {"missing_reference_folder",
         [](RowSetup& s) { writeStandardInputs(s); return Arguments{"-R", "missing", "-S", "vol.img", "-o", "out"}; },
         1, kFolderError, "out", kNoOutputFolder},
        {"reference_folder_given_as_a_file",
         [](RowSetup& s) { writeStandardInputs(s); return Arguments{"-R", "vol.img", "-S", "vol.img", "-o", "out"}; },
         1, kFolderError, "out", kNoOutputFolder},
        {"reference_folder_holding_only_a_subfolder",
         [](RowSetup& s) {
             writeStandardInputs(s);
             fs::create_directories(s.path("empty/sub"));
             return Arguments{"-R", "empty", "-S", "vol.img", "-o", "out"};
         },
         1, kFolderError, "out", kNoOutputFolder},
        {"no_dicom_file_in_the_reference_folder",
         [](RowSetup& s) {
             writeStandardInputs(s);
             fs::create_directories(s.path("notes"));
             EXPECT_TRUE(writeTextFile(s.path("notes/readme.txt"), "not DICOM"));
             return Arguments{"-R", "notes", "-S", "vol.img", "-o", "out"};
         },
         1, noReferenceFileLine("notes") + kGeometryError, "out", kNoOutputFolder},
        {"position_and_orientation_missing_with_other_dimensions",
         [](RowSetup& s) {
             fixtures::SeriesOptions options = seriesOf(8, 8, 4);
             options.omitPosition = true;
             options.omitOrientation = true;
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), options));
             EXPECT_TRUE(writeVolume(s.path("vol"), 3, 3, 3));
             return standardArguments();
         },
         1, kGeometryError, "out", kNoOutputFolder},
        {"reference_folder_name_of_255_characters",
         [](RowSetup& s) {
             // Its files' paths are longer than an argument may be; they load.
             const std::string folder(255, 'r');
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path(folder), seriesOf(8, 8, 4)));
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4));
             return Arguments{"-R", folder, "-S", "vol.img", "-o", "out"};
         },
         0, "", "out", 4, graftedInOrder(4)},
        {"reference_path_of_257_characters",
         [](RowSetup& s) {
             // Three paths of 255 characters and one of 257: all four load.
             const std::string folder(240, 'r');
             fixtures::SeriesOptions options = seriesOf(8, 8, 4);
             options.fileName = [](int slice) {
                 return "slice_000" + std::to_string(slice) + (slice == 3 ? ".dcm.x" : ".dcm");
             };
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path(folder), options));
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4));
             return Arguments{"-R", folder, "-S", "vol.img", "-o", "out"};
         },
         0, "", "out", 4, graftedInOrder(4)},

    };
}

}  // namespace badruns
