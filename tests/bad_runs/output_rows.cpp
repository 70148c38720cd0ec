// Bad runs: the output.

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

namespace {

Arguments fullDisk(RowSetup& setup, long sizeBytes)
{
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(kFullDiskSide, kFullDiskSide, kFullDiskSlices)));
    EXPECT_TRUE(writeVolume(setup.path("vol"), kFullDiskSide, kFullDiskSide, kFullDiskSlices));
    setup.mountTmpfs("small", sizeBytes, false);
    return {"-R", "ref", "-S", "vol.img", "-o", "small/out"};
}

}  // namespace

std::vector<BadRun> outputRows()
{
    return {
        {"writer_refusing_a_file_amid_the_series",
         [](RowSetup& s) {
             // The third file by slice location holds 8-bit pixels.
             std::vector<std::string> files;
             fixtures::SeriesOptions options = seriesOf(8, 8, 4);
             options.seriesUid = "1.2.826.0.1.3680043.2.1143.9";
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), options, &files));
             fixtures::SeriesOptions eightBit = options;
             eightBit.bitsAllocated = 8;
             eightBit.bitsStored = 8;
             eightBit.highBit = 7;
             EXPECT_TRUE(fixtures::writeReferenceFile(files[2], eightBit, 2));
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4));
             return standardArguments();
         },
         1,
         "\nError: Current BitsAllocated: 8, SamplesPerPixel: 1. Supported values: 16, 1"
         "\nError: Error writing ref/slice_0002.dcm",
         "out", 2},
        {"output_root_an_existing_plain_file",
         [](RowSetup& s) {
             writeStandardInputs(s);
             EXPECT_TRUE(writeTextFile(s.path("plain"), "a plain file"));
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "plain"};
         },
         1, "\nError: Error writing plain/000_<UID>.dcm", "out", kNoOutputFolder},
        {"output_root_on_a_read_only_filesystem",
         [](RowSetup& s) {
             writeStandardInputs(s);
             s.mountTmpfs("readonly", 64 * kKiB, true);
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "readonly/out"};
         },
         1, "\nError: Error writing readonly/out/000_<UID>.dcm", "readonly/out", kNoOutputFolder},
        {"disk_full_at_64_KiB", [](RowSetup& s) { return fullDisk(s, 64 * kKiB); },
         1, "\nError: Error writing small/out/<NNN>_<UID>.dcm", "small/out", kSomeOutputs},
        {"disk_full_at_68_KiB", [](RowSetup& s) { return fullDisk(s, 68 * kKiB); },
         1, "\nError: Error writing small/out/<NNN>_<UID>.dcm", "small/out", kSomeOutputs},
        {"disk_full_at_72_KiB", [](RowSetup& s) { return fullDisk(s, 72 * kKiB); },
         1, "\nError: Error writing small/out/<NNN>_<UID>.dcm", "small/out", kSomeOutputs},
        {"disk_full_at_76_KiB", [](RowSetup& s) { return fullDisk(s, 76 * kKiB); },
         1, "\nError: Error writing small/out/<NNN>_<UID>.dcm", "small/out", kSomeOutputs},
    };
}

}  // namespace badruns
