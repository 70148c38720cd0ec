// Bad runs: the source volume.

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bad_runs/bad_run.h"
#include "tests/bad_runs/hostile_inputs.h"
#include "tests/bad_runs/memory_limit.h"
#include "tests/bad_runs/output_values.h"
#include "tests/bad_runs/work_folder.h"
#include "tests/expected_messages.h"
#include "tests/fixtures/fixture_analyze.h"
#include "tests/fixtures/fixture_series.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace badruns {

namespace {

// Analyze datatype codes as the header stores them: 2 is an unsigned 8-bit voxel and 16 a 32-bit
// float. The 4 in writeVolumes is a signed 16-bit voxel, two bytes each.
constexpr std::int16_t kUnsignedByte = 2;
constexpr std::int16_t kFloat = 16;
// NaN and both infinities together cover the kinds of float voxel that have no place in a value
// range.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// The data dictionary takes about 1.8 MiB; a limit this much below a
// standard run leaves everything before it room and the dictionary none.
constexpr std::int64_t kDictionaryShortfall = 768 * 1024;

// Rows append the detail after this text. It is a plain pointer, so one side of that sum has to be
// a std::string.
const char* const kResampleError = "\nError: Error resampling the source volume (-r)";

// An int16 pair of the standard size holding volumes volumes.
bool writeVolumes(const std::string& base, std::int16_t volumes)
{
    // The first three dims stay at 8 x 8 x 4 for any number of volumes, so each volume is 256
    // voxels or 512 bytes. The rows below that cut the image count in these 512-byte steps.
    fixtures::AnalyzeOptions options;
    options.dims[0] = 8;
    options.dims[1] = 8;
    options.dims[2] = 4;
    options.volumes = volumes;
    options.datatype = 4;
    std::vector<double> values(static_cast<std::size_t>(8 * 8 * 4 * volumes));
    // For three volumes there are 768 voxels, so i % 1000 never wraps: volume 1 holds 0 to 255,
    // volume 2 holds 256 to 511 and volume 3 holds 512 to 767.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i % 1000);
    return fixtures::writeAnalyzePair(base, options, values);
}

}  // namespace

// Each row gives a name, a setup that fills the run's folder and returns the arguments, then the
// expected exit status, error text, output folder and its file count (or kNoOutputFolder), and for
// some rows a further check of the run. Most setups write the standard inputs first and then spoil
// or replace one part, so that this part alone decides the outcome.
std::vector<BadRun> sourceVolumeRows()
{
    return {
        {"missing_source_volume",
         [](RowSetup& s) {
             writeStandardInputs(s);
             return Arguments{"-R", "ref", "-S", "missing.img", "-o", "out"};
         },
         1, kSourceError, "out", kNoOutputFolder},
        // The source is read first: its error, not the reference folder's,
        // and no default output root (missing.dcm) made.
        {"missing_source_volume_and_reference_folder_without_an_output_root",
         [](RowSetup&) {
             return Arguments{"-R", "missing", "-S", "missing.img"};
         },
         1, kSourceError, "missing.dcm", kNoOutputFolder},
        // -S scan.nii with scan.nii.hdr beside it reads that pair, as always;
        // the run names it, and what keeps it from being read.
        {"nifti_name_beside_a_pair_header_without_its_image",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // The base name already ends in .nii, so the pair written is scan.nii.hdr and
             // scan.nii.img.
             EXPECT_TRUE(writeVolume(s.path("scan.nii"), 8, 8, 4));
             fs::remove(s.path("scan.nii.img"));
             // A file called scan.nii does exist here, so the expected error can only come from
             // the pair's absent image, not from the name given to -S.
             fs::copy_file(s.path("vol.img"), s.path("scan.nii"));
             return Arguments{"-R", "ref", "-S", "scan.nii", "-o", "out"};
         },
         1,
         kSourceError +
             std::string(": scan.nii names the pair scan.nii.hdr/scan.nii.img, since scan.nii.hdr is "
                         "there: scan.nii.img: cannot open the file: No such file or directory"),
         "out", kNoOutputFolder},
        {"nifti_name_beside_a_pair_header_too_short",
         [](RowSetup& s) {
             writeStandardInputs(s);
             EXPECT_TRUE(writeVolume(s.path("scan.nii"), 8, 8, 4));
             // The image stays whole and the header keeps 100 of its 348 bytes, so the length of
             // the header is the only thing wrong.
             EXPECT_TRUE(cutFile(s.path("scan.nii.hdr"), 100));
             return Arguments{"-R", "ref", "-S", "scan.nii", "-o", "out"};
         },
         1,
         kSourceError +
             std::string(": scan.nii names the pair scan.nii.hdr/scan.nii.img, since scan.nii.hdr is "
                         "there: scan.nii.hdr holds fewer than the 348 bytes of a header"),
         "out", kNoOutputFolder},
        {"nifti_name_beside_a_whole_pair",
         [](RowSetup& s) {
             writeStandardInputs(s);
             EXPECT_TRUE(writeVolume(s.path("scan.nii"), 8, 8, 4));
             fs::copy_file(s.path("vol.img"), s.path("scan.nii"));
             return Arguments{"-R", "ref", "-S", "scan.nii", "-o", "out"};
         },
         0, "", "out", 4,
         reportsText("\nSource volume: scan.nii names the pair scan.nii.hdr/scan.nii.img, since scan.nii.hdr is "
                     "there; scan.nii beside it is not read\n")},

        // --volume of a pair: its dim[4] holds the volumes.
        {"analyze_volume_2_without_a_fourth_dimension",
         [](RowSetup& s) {
             writeStandardInputs(s);
             Arguments arguments = standardArguments();
             // Volumes count from 1 and the standard pair holds one, so 2 is the first number out
             // of range.
             arguments.insert(arguments.end(), {"--volume", "2"});
             return arguments;
         },
         1, kSourceError + std::string(": vol.hdr: there is no volume 2: the file holds 1 volume"), "out",
         kNoOutputFolder},
        {"analyze_volume_3_of_three_cut_in_its_third",
         [](RowSetup& s) {
             writeStandardInputs(s);
             EXPECT_TRUE(writeVolumes(s.path("vol"), 3));
             // Volume 3 spans bytes 1024 to 1536. The cut at 1124 leaves volumes 1 and 2 whole and
             // 100 bytes of the third, so the error depends on the volume asked for.
             EXPECT_TRUE(cutFile(s.path("vol.img"), 2 * 512 + 100));
             Arguments arguments = standardArguments();
             arguments.insert(arguments.end(), {"--volume", "3"});
             return arguments;
         },
         1, kSourceError + std::string(": vol.img ends before volume 3 does (at byte 1536)"), "out", kNoOutputFolder},
        {"analyze_of_three_volumes_volume_2",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // Three volumes of four slices make twelve, yet four files are expected: just the
             // chosen volume is written.
             EXPECT_TRUE(writeVolumes(s.path("vol"), 3));
             Arguments arguments = standardArguments();
             arguments.insert(arguments.end(), {"--volume", "2"});
             return arguments;
         },
         0, "", "out", 4, reportsText("\nSource volume: vol.img holds 3 volumes; volume 2 is written\n")},
        {"source_volume_pair_of_folders",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // Both halves are folders, and the expected message names the header, the half that
             // is examined first.
             fs::create_directories(s.path("folder.hdr"));
             fs::create_directories(s.path("folder.img"));
             return Arguments{"-R", "ref", "-S", "folder.img", "-o", "out"};
         },
         1, kSourceError + std::string(": folder.hdr is not a regular file"), "out", kNoOutputFolder},
        {"source_header_a_fifo",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // A plain open of a FIFO for reading blocks until a writer comes, and none does here.
             // The run has to refuse it by its file type, or it would hang.
             EXPECT_TRUE(replaceByFifo(s.path("vol.hdr")));
             return standardArguments();
         },
         1, kSourceError + std::string(": vol.hdr is not a regular file"), "out", kNoOutputFolder},
        {"source_image_a_fifo",
         [](RowSetup& s) {
             writeStandardInputs(s);
             EXPECT_TRUE(replaceByFifo(s.path("vol.img")));
             return standardArguments();
         },
         1, kSourceError + std::string(": vol.img is not a regular file"), "out", kNoOutputFolder},
        {"header_announcing_far_more_voxels_than_the_image_holds",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // The header claims 512 x 512 x 512 = 134217728 voxels.
             EXPECT_TRUE(writeLyingVolume(s.path("vol"), 512, 512, 512, 128));
             return standardArguments();
         },
         1, kSourceError, "out", kNoOutputFolder},
        {"image_cut_mid_slice",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // A slice is 8 * 8 * 2 = 128 bytes, so 266 bytes are two whole slices and five voxels
             // of the third.
             EXPECT_TRUE(cutFile(s.path("vol.img"), 8 * 8 * 2 * 2 + 10));
             return standardArguments();
         },
         1, kSourceError, "out", kNoOutputFolder},
        {"dims_giving_2_to_the_31_voxels",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // 2048 * 1024 * 1024 is 2147483648, one more than a signed 32-bit count can hold.
             EXPECT_TRUE(writeLyingVolume(s.path("vol"), 2048, 1024, 1024, 4096));
             return standardArguments();
         },
         1, kSourceError, "out", kNoOutputFolder},
        {"dims_giving_32767_cubed_voxels",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // 32767 is the largest dimension an int16 field can hold. Its cube is 35181150961663,
             // which cut to 32 bits is 1073840127: still positive, so a test for a negative count
             // would not notice it.
             EXPECT_TRUE(writeLyingVolume(s.path("vol"), 32767, 32767, 32767, 4096));
             return standardArguments();
         },
         1, kSourceError, "out", kNoOutputFolder},
        {"unreadable_datatype",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // 64 is the format's code for double voxels, which the run is expected to refuse.
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4, 64));
             return standardArguments();
         },
         1, kSourceError, "out", kNoOutputFolder},
        // A span so small (3 * 2^-140, below 2048 / FLT_MAX) that the map's
        // scale is beyond single precision: 0, 1, 2 and 3 * 2^-140 become
        // 0, 2048 / 3 = 682.67 -> 683, 1365.33 -> 1365 and 2048.
        {"float_volume_of_a_span_too_small_for_a_single_precision_scale",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // These values are subnormal in single precision but still exact, as its smallest
             // step is 2^-149. The scale, 2048 / (3 * 2^-140), is about 9.5e44, against a FLT_MAX
             // of about 3.4e38.
             EXPECT_TRUE(writeVolumeOf(s.path("vol"), 8, 8, 4, kFloat, {0.0, 0x1p-140, 0x1p-139, 0x3p-140}));
             return standardArguments();
         },
         0, "", "out", 4, pixelWordsAre({0, 683, 1365, 2048})},
        {"float_volume_without_a_finite_voxel",
         [](RowSetup& s) {
             writeStandardInputs(s);
             EXPECT_TRUE(writeVolumeOf(s.path("vol"), 8, 8, 4, kFloat, {kNaN, kInfinity, -kInfinity}));
             return standardArguments();
         },
         1, kSourceError + std::string(": no voxel holds a finite value (all are NaN or infinite)"), "out",
         kNoOutputFolder},

        // Memory: a volume is never held whole, so one far larger than the
        // memory a run may take still converts; the first thing that cannot
        // be had is the toolkit's dictionary.
        {"volume_of_128_MiB_of_voxels_within_32_MiB_beyond_a_standard_run",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // The file itself takes 32 MiB at one byte a voxel. Held whole as floats it would
             // need four times the margin set below.
             EXPECT_TRUE(writeZeroVolume(s.path("vol"), 512, 512, 128, kUnsignedByte));  // 128 MiB of floats
             limitAddressSpace(s, 32 * kMiB);
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "-r"};
         },
         0, "", "out", 4},
        {"no_room_for_the_data_dictionary",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // A negative margin puts the limit under what a standard run takes; the other memory
             // rows pass a positive one.
             limitAddressSpace(s, -kDictionaryShortfall);
             return standardArguments();
         },
         1, "\nError: Out of memory while loading the DICOM data dictionary", "out", kNoOutputFolder},

        // -r to a reference whose size the volume cannot take.
        {"resample_to_40000_by_40000_by_4",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // Every file gets the new size, so the series still agrees with itself. One slice is
             // 1600000000 voxels, which fits a signed 32-bit count; the four together are
             // 6400000000, which do not.
             for (const fs::directory_entry& file : fs::directory_iterator(s.path("ref")))
                 EXPECT_TRUE(setRowsAndColumns(file.path().string(), 40000, 40000));
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "-r"};
         },
         1, kResampleError + std::string(": 40000 x 40000 x 4 voxels are more than 2147483647"), "out",
         kNoOutputFolder},
        {"resample_to_1024_by_1024_within_8_MiB_beyond_a_standard_run",
         [](RowSetup& s) {
             // This row writes its own series, since the output takes the reference's size. 1024 x
             // 1024 x 4 voxels are 8 MiB at two bytes each and 16 MiB as floats, so the result
             // cannot be held whole as floats within the 8 MiB margin, while a single slice of 4
             // MiB can.
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), seriesOf(1024, 1024, 4)));
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4));
             limitAddressSpace(s, 8 * kMiB);
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "-r"};
         },
         0, "", "out", 4},
    };
}

}  // namespace badruns

}  // namespace slicegraft
