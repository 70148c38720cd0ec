// The built program on hostile input, end to end: for every row, the exact
// error lines, the exit status, no write outside the output folder (but the
// documented diagnostic copy), and no output file left that a reader would
// take for a good one.

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bad_runs/hostile_inputs.h"
#include "tests/bad_runs/output_checks.h"
#include "tests/bad_runs/scratch_mount.h"
#include "tests/bad_runs/work_folder.h"
#include "tests/e2e/program_run.h"
#include "tests/expected_messages.h"
#include "tests/fixtures/fixture_series.h"

namespace fs = std::filesystem;

namespace {

using Arguments = std::vector<std::string>;

// The diagnostic copy lands in D:/test when that folder exists: every work
// folder has one, so that the copy is the one write outside the output folder
// that a row may make.
const char* const kDiagnosticFolder = "D:/test";
const std::vector<std::string> kDiagnosticCopy = {"D:/test/mat_norm.hdr", "D:/test/mat_norm.img"};

constexpr int kNoOutputFolder = -1;   // the output folder must not exist
constexpr int kSomeOutputs = -2;      // at least one file, fewer than the run's slices

// Disk-full runs: 20 slices of 64 x 64 take about 10 KB each, so these sizes
// fill up after a few slices, with the failing save cut in its middle or at
// its very end (the last buffer of the file, written when it is closed).
constexpr int kFullDiskSlices = 20;
constexpr int kFullDiskSide = 64;
constexpr long kKiB = 1024;

// What a row's preparation leaves: the arguments, and what it had to make to
// get there (a mount), or why the row cannot run here.
struct RowSetup {
    WorkFolder& work;
    std::unique_ptr<ScratchMount> mount;
    std::string skipReason;

    std::string path(const std::string& relative) const { return work.path(relative); }
    void mountTmpfs(const std::string& relative, long sizeBytes, bool readOnly)
    {
        mount = std::make_unique<ScratchMount>(path(relative), sizeBytes, readOnly);
        if (!mount->mounted())
            skipReason = mount->why();
    }
};

struct BadRun {
    const char* name;
    std::function<Arguments(RowSetup&)> prepare;
    int exitStatus;
    // The program's standard error from its first error line to its end, with
    // <UID> for any UID and <NNN> for any slice index; for a refused command
    // line its whole standard error; empty for a run that must not fail.
    std::string errorText;
    // The output folder of the run (its subtree is left out of the comparison
    // of the work folder) and the number of files it must hold.
    const char* outputFolder;
    int outputs;
};

// The usual reference series and a volume of its size (same-geometry mode).
void writeStandardInputs(RowSetup& setup)
{
    ASSERT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(8, 8, 4)));
    ASSERT_TRUE(writeVolume(setup.path("vol"), 8, 8, 4));
}

Arguments standardArguments()
{
    return {"-R", "ref", "-S", "vol.img", "-o", "out"};
}

Arguments fullDisk(RowSetup& setup, long sizeBytes)
{
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(kFullDiskSide, kFullDiskSide, kFullDiskSlices)));
    EXPECT_TRUE(writeVolume(setup.path("vol"), kFullDiskSide, kFullDiskSide, kFullDiskSlices));
    setup.mountTmpfs("small", sizeBytes, false);
    return {"-R", "ref", "-S", "vol.img", "-o", "small/out"};
}

// A series whose files all claim rows x columns over pixel data of 8 x 8.
Arguments claimedSize(RowSetup& setup, int rows, int columns, int nx, int ny, int nz)
{
    std::vector<std::string> files;
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(8, 8, 2), &files));
    for (const std::string& file : files)
        EXPECT_TRUE(setRowsAndColumns(file, static_cast<std::uint16_t>(rows), static_cast<std::uint16_t>(columns)));
    EXPECT_TRUE(writeVolume(setup.path("vol"), nx, ny, nz));
    return standardArguments();
}

Arguments longSeriesUid(RowSetup& setup, bool chosen)
{
    const std::string uid = "1.2.826.0.1.3680043.2.1143." + std::string(43, '7');
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.seriesUid = uid;
    EXPECT_EQ(uid.size(), 70u);
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options));
    EXPECT_TRUE(writeVolume(setup.path("vol"), 8, 8, 4));
    Arguments arguments = standardArguments();
    if (chosen) {
        arguments.push_back("-u");
        arguments.push_back(uid);
    }
    return arguments;
}

const BadRun kBadRuns[] = {
    // The command line.
    {"no_arguments", [](RowSetup&) { return Arguments{}; }, 2, kUsage, "out", kNoOutputFolder},
    {"reference_folder_only", [](RowSetup&) { return Arguments{"-R", "ref"}; }, 2, kUsage, "out", kNoOutputFolder},
    {"argument_of_256_characters",
     [](RowSetup& s) { writeStandardInputs(s); return Arguments{"-R", "ref", "-S", std::string(256, 'v'), "-o", "out"}; },
     2, kUsage, "out", kNoOutputFolder},
    {"argument_of_10000_characters",
     [](RowSetup& s) { writeStandardInputs(s); return Arguments{"-R", std::string(10000, 'r'), "-S", "vol.img", "-o", "out"}; },
     2, kUsage, "out", kNoOutputFolder},
    {"voxel_size_beyond_single_precision",
     [](RowSetup& s) { writeStandardInputs(s); return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "-x1e39"}; },
     2, kUsage, "out", kNoOutputFolder},
    {"default_output_root_over_255_characters",
     [](RowSetup& s) { writeStandardInputs(s); return Arguments{"-R", "ref", "-S", std::string(249, 'v') + ".xyz"}; },
     1, "\nError: Default output root is longer than 255 characters; name one with -o", "out", kNoOutputFolder},

    // The source volume.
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

    // The reference folder.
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
     1, kGeometryError, "out", kNoOutputFolder},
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
         // The folder is named, but its files' paths exceed the text limit.
         const std::string folder(255, 'r');
         EXPECT_TRUE(fixtures::writeReferenceSeries(s.path(folder), seriesOf(8, 8, 4)));
         EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4));
         return Arguments{"-R", folder, "-S", "vol.img", "-o", "out"};
     },
     1, kGeometryError, "out", kNoOutputFolder},

    // The reference files.
    {"reference_file_cut_inside_its_pixel_data",
     [](RowSetup& s) {
         // The cut file is left out; the three others match the volume.
         std::vector<std::string> files;
         EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), seriesOf(64, 64, 4), &files));
         EXPECT_TRUE(cutFile(files[1], fs::file_size(files[1]) - 4000));
         EXPECT_TRUE(writeVolume(s.path("vol"), 64, 64, 3));
         return standardArguments();
     },
     0, "", "out", 3},
    {"pixel_spacing_near_the_double_range",
     [](RowSetup& s) {
         // The volume's placement overflows: no slice has a finite position.
         fixtures::SeriesOptions options = seriesOf(8, 8, 4);
         options.pixelSpacing[0] = 1e308;
         options.pixelSpacing[1] = 1e308;
         EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), options));
         EXPECT_TRUE(writeVolume(s.path("vol"), 3, 3, 3));
         return standardArguments();
     },
     1, kGeometryError, "out", kNoOutputFolder},
    {"rows_and_columns_above_the_pixel_data",
     [](RowSetup& s) { return claimedSize(s, 16, 16, 16, 16, 2); },
     1,
     "\nError: Reference file ref/slice_0000.dcm has no uncompressed 16-bit pixel data of 16 columns by 16 rows"
     "\nError: Error writing ref/slice_0000.dcm",
     "out", 0},
    {"rows_and_columns_below_the_pixel_data",
     [](RowSetup& s) { return claimedSize(s, 4, 4, 4, 4, 2); },
     1,
     "\nError: Reference file ref/slice_0000.dcm has no uncompressed 16-bit pixel data of 4 columns by 4 rows"
     "\nError: Error writing ref/slice_0000.dcm",
     "out", 0},
    {"rows_and_columns_disagreeing_resliced",
     [](RowSetup& s) { return claimedSize(s, 16, 16, 3, 3, 3); }, 0, "", "out", 3},
    {"series_uid_of_70_characters", [](RowSetup& s) { return longSeriesUid(s, false); }, 0, "", "out", 4},
    {"series_uid_of_70_characters_chosen", [](RowSetup& s) { return longSeriesUid(s, true); }, 0, "", "out", 4},

    // The output.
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

// The expected text as a pattern: literal but for its placeholders.
std::regex expectedPattern(const std::string& expected)
{
    static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
    std::string pattern = std::regex_replace(expected, kSpecial, R"(\$&)");
    pattern = std::regex_replace(pattern, std::regex("<UID>"), "[0-9.]+");
    pattern = std::regex_replace(pattern, std::regex("<NNN>"), "[0-9]{3,}");
    return std::regex(pattern);
}

// The program's standard error from its first error line on.
std::string errorLines(const std::string& standardError)
{
    const std::size_t first = standardError.find("\nError: ");
    return first == std::string::npos ? std::string() : standardError.substr(first);
}

// The path that an "Error writing" line names, if any.
std::string pathOfFailedWrite(const std::string& lines)
{
    static const std::string kMark = "\nError: Error writing ";
    const std::size_t at = lines.rfind(kMark);
    return at == std::string::npos ? std::string() : lines.substr(at + kMark.size());
}

// Rows show by name when a row fails.
void PrintTo(const BadRun& row, std::ostream* out)
{
    *out << row.name;
}

class BadRunTable : public testing::TestWithParam<BadRun> {};

TEST_P(BadRunTable, EndsCleanly)
{
    const BadRun& row = GetParam();
    WorkFolder work(row.name);
    RowSetup setup{work, nullptr, std::string()};
    fs::create_directories(work.path(kDiagnosticFolder));
    Arguments arguments = row.prepare(setup);
    if (HasFatalFailure())
        return;
    if (!setup.skipReason.empty())
        GTEST_SKIP() << "this machine gives the test no filesystem of its own (" << setup.skipReason << ")";

    const FolderListing before = work.listing(row.outputFolder, kDiagnosticCopy);
    arguments.insert(arguments.begin(), SLICEGRAFT_PROGRAM);
    const ProgramRun run = runProgram(arguments, work.root());

    EXPECT_EQ(run.exitStatus, row.exitStatus) << run.standardError;
    EXPECT_EQ(run.standardOutput, "");
    const std::string lines = row.exitStatus == 2 ? run.standardError : errorLines(run.standardError);
    EXPECT_TRUE(std::regex_match(lines, expectedPattern(row.errorText)))
        << "error lines:\n" << lines << "\nexpected:\n" << row.errorText;

    for (const std::string& change : listingChanges(before, work.listing(row.outputFolder, kDiagnosticCopy)))
        ADD_FAILURE() << "written outside the output folder: " << change;

    const std::string outputFolder = work.path(row.outputFolder);
    const std::vector<std::string> outputs = filesIn(outputFolder);
    if (row.outputs == kNoOutputFolder) {
        EXPECT_FALSE(fs::exists(outputFolder));
    } else if (row.outputs == kSomeOutputs) {
        EXPECT_TRUE(!outputs.empty() && outputs.size() < static_cast<std::size_t>(kFullDiskSlices)) << outputs.size();
    } else {
        EXPECT_EQ(outputs.size(), static_cast<std::size_t>(row.outputs));
    }
    for (const std::string& file : outputs) {
        const std::string problem = misleadingOutput(file);
        EXPECT_EQ(problem, "") << file;
    }
    const std::string failedWrite = pathOfFailedWrite(lines);
    if (!failedWrite.empty() && failedWrite.rfind(std::string(row.outputFolder) + "/", 0) == 0) {
        EXPECT_FALSE(fs::exists(work.path(failedWrite))) << "the failed save left " << failedWrite;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadRunTable, testing::ValuesIn(kBadRuns),
                         [](const testing::TestParamInfo<BadRun>& info) { return std::string(info.param.name); });

}  // namespace
