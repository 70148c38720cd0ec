// Bad runs: the output.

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

namespace slicegraft {

namespace fs = std::filesystem;

namespace badruns {

namespace {

// The index is left open as <NNN>, since the file at which the space runs out depends on the row;
// rows that fail at their first file spell out 000.
constexpr const char* kFullDiskError =
    "\nError: No space left on device\nError: Error writing small/out/<NNN>_<UID>.dcm";

// kFullDiskSlices reference files of side x side in syntax, and a volume of
// their size (same geometry) or of three quarters of it (resliced).
Arguments fullDisk(RowSetup& setup, long sizeBytes, E_TransferSyntax syntax = EXS_LittleEndianExplicit,
                   bool resliced = false, int side = kFullDiskSide)
{
    // The defaults make an uncompressed, same-geometry series, so a row names only what differs,
    // up to the first argument it changes.
    fixtures::SeriesOptions options = seriesOf(side, side, kFullDiskSlices);
    options.transferSyntax = syntax;
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options));
    // Multiplied before dividing, so that integer division does not lose the fraction: a side of
    // 256 would give 192. The different size is what makes the program reslice, as no option asks
    // for it.
    const int volumeSide = resliced ? side * 3 / 4 : side;
    EXPECT_TRUE(writeVolume(setup.path("vol"), volumeSide, volumeSide, kFullDiskSlices));
    // Only the output goes to the small filesystem. The inputs lie outside it, so they neither use
    // up its space nor fail to be written.
    setup.mountTmpfs("small", sizeBytes, false);
    return {"-R", "ref", "-S", "vol.img", "-o", "small/out"};
}

// A same-geometry series of 8 x 8 x 4 whose files are as options make them.
Arguments standardSeriesWith(RowSetup& setup, const fixtures::SeriesOptions& options)
{
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options));
    // The volume takes its size from the same options as the reference, so the two cannot drift
    // apart when a row changes the grid.
    EXPECT_TRUE(writeVolume(setup.path("vol"), options.columns, options.rows, options.sliceCount));
    return standardArguments();
}

}  // namespace

// Rows whose program stops at an error also state what may be left behind: no folder, an empty
// one, or the slices finished before the failure.
std::vector<BadRun> outputRows()
{
    // The disk sizes of 64 to 76 KiB are 4 KiB apart, so that the space runs out at different
    // points of the output. In the large row a file holds 256 x 256 x 2 bytes = 128 KiB of pixels:
    // four fit into 600 KiB, and the fifth finds less than 88 KiB left, which ends within its
    // pixel data.
    return {
        {"writer_refusing_a_file_amid_the_series",
         [](RowSetup& s) {
             // The third reference file, slice_0002 counting from 0, is the one refused. Two
             // outputs are therefore expected, and slicesFromTheFirst makes sure they are 000 and
             // 001.
             writeInputsRefusedAmidTheSeries(s);
             return standardArguments();
         },
         1,
         "\nError: Current BitsAllocated: 8, SamplesPerPixel: 1. Supported values: 16, 1"
         "\nError: Error writing ref/slice_0002.dcm",
         "out", 2,
         allOf({slicesFromTheFirst(), reportsText("\rWriting file 3 out of 4\nError: Current BitsAllocated: 8")})},
        {"output_root_an_existing_plain_file",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // A regular file stands where the output folder should be, so opening a path below it
             // fails with "Not a directory". The folder checked afterwards is out, which this run
             // never names.
             EXPECT_TRUE(writeTextFile(s.path("plain"), "a plain file"));
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "plain"};
         },
         1, "\nError: Not a directory\nError: Error writing plain/000_<UID>.dcm", "out", kNoOutputFolder},
        {"output_root_on_a_read_only_filesystem",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // The last argument makes the mount read-only. The folder out cannot be created
             // there, so opening the first file reports a missing path rather than a read-only
             // filesystem.
             s.mountTmpfs("readonly", 64 * kKiB, true);
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "readonly/out"};
         },
         1, "\nError: No such file or directory\nError: Error writing readonly/out/000_<UID>.dcm", "readonly/out",
         kNoOutputFolder},
        {"disk_full_at_64_KiB", [](RowSetup& s) { return fullDisk(s, 64 * kKiB); }, 1, kFullDiskError, "small/out",
         kSomeOutputs},
        {"disk_full_at_68_KiB", [](RowSetup& s) { return fullDisk(s, 68 * kKiB); }, 1, kFullDiskError, "small/out",
         kSomeOutputs},
        {"disk_full_at_72_KiB", [](RowSetup& s) { return fullDisk(s, 72 * kKiB); }, 1, kFullDiskError, "small/out",
         kSomeOutputs},
        {"disk_full_at_76_KiB", [](RowSetup& s) { return fullDisk(s, 76 * kKiB); }, 1, kFullDiskError, "small/out",
         kSomeOutputs},
        // Files of 128 KiB: the disk fills up in the middle of the pixel data.
        {"disk_full_amid_a_large_file",
         [](RowSetup& s) { return fullDisk(s, 600 * kKiB, EXS_LittleEndianExplicit, false, 256); }, 1, kFullDiskError,
         "small/out", kSomeOutputs},
        // Deflated files of about 2.8 KB, one page of the tmpfs each: all of a
        // file's bytes are written at its very end.
        {"disk_full_deflated_at_12_KiB",
         [](RowSetup& s) { return fullDisk(s, 12 * kKiB, EXS_DeflatedLittleEndianExplicit); }, 1, kFullDiskError,
         "small/out", kSomeOutputs},
        {"disk_full_deflated_at_20_KiB",
         [](RowSetup& s) { return fullDisk(s, 20 * kKiB, EXS_DeflatedLittleEndianExplicit); }, 1, kFullDiskError,
         "small/out", kSomeOutputs},
        {"disk_full_deflated_resliced_at_12_KiB",
         [](RowSetup& s) { return fullDisk(s, 12 * kKiB, EXS_DeflatedLittleEndianExplicit, true); }, 1, kFullDiskError,
         "small/out", kSomeOutputs},
        {"disk_full_deflated_resliced_at_20_KiB",
         [](RowSetup& s) { return fullDisk(s, 20 * kKiB, EXS_DeflatedLittleEndianExplicit, true); }, 1, kFullDiskError,
         "small/out", kSomeOutputs},
        // Every output file's pixel data must be OW (the runner checks it).
        {"pixel_data_16_bit_stored_as_ob",
         [](RowSetup& s) {
             fixtures::SeriesOptions options = seriesOf(64, 64, 4);
             // The reference's 16-bit words are stored under VR OB, which a same-geometry copy
             // could carry over into the output.
             options.wordsAsOB = true;
             return standardSeriesWith(s, options);
         },
         0, "", "out", 4},
        {"pixel_data_16_bit_stored_as_ob_resliced",
         [](RowSetup& s) {
             fixtures::SeriesOptions options = seriesOf(64, 64, 4);
             options.wordsAsOB = true;
             // Written out here because standardSeriesWith would make a volume of the reference's
             // own size, and nothing would be resliced.
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), options));
             // The volume has three slices against the reference's four, so three outputs are
             // expected: their number follows the volume.
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 3));
             return standardArguments();
         },
         0, "", "out", 3},
        {"pixel_data_ow_of_odd_length",
         [](RowSetup& s) {
             fixtures::SeriesOptions options = seriesOf(8, 8, 4);
             // A grid of 8 x 8 needs 128 bytes, so this value is one too long and not a whole
             // number of words. The first file is refused, which leaves the output folder present
             // but empty.
             options.pixelDataExtraBytes = 1;  // 129 bytes
             return standardSeriesWith(s, options);
         },
         1,
         "\nError: Reference file ref/slice_0000.dcm has no uncompressed 16-bit pixel data of 8 columns by 8 rows"
         "\nError: Error writing ref/slice_0000.dcm",
         "out", 0},
        {"pixel_data_ob_of_odd_length",
         [](RowSetup& s) {
             fixtures::SeriesOptions options = seriesOf(64, 64, 4);
             options.wordsAsOB = true;
             // One byte beyond the 64 x 64 x 2 = 8,192 needed. It is the same fault as in the row
             // above, but stored as OB, where an odd count does not contradict the size of the
             // VR's units.
             options.pixelDataExtraBytes = 1;  // 8,193 bytes
             return standardSeriesWith(s, options);
         },
         1,
         "\nError: Reference file ref/slice_0000.dcm has no uncompressed 16-bit pixel data of 64 columns by 64 rows"
         "\nError: Error writing ref/slice_0000.dcm",
         "out", 0},
    };
}

}  // namespace badruns

}  // namespace slicegraft
