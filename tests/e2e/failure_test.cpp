/*
 * Drives the program into its failure paths and checks the exit status, the error text and what is
 * left on disk. Refused arguments end with status 2 and the usage text; failures during a run end
 * with status 1 and a message. Each test prepares its inputs in the scratch folder, and several
 * also check that no output appeared. Where the text contains parts that vary, only the fixed
 * stretches are compared.
 */
#include <filesystem>

#include "tests/e2e/e2e_fixture.h"
#include "tests/expected_messages.h"

namespace fs = std::filesystem;

namespace {

// The series UID set here reappears as a literal in the expected report of the geometry test, so
// the two must change together.
fixtures::SeriesOptions smallSeries()
{
    fixtures::SeriesOptions options;
    options.rows = 4;
    options.columns = 4;
    options.sliceCount = 2;
    options.seriesUid = "1.2.3.9";
    return options;
}

class Failure : public EndToEnd {};

TEST_F(Failure, RefusedCommandLinePrintsTheUsage)
{
    // In turn: no arguments, no source, a source given twice, a reference name of 256 characters
    // and a source name of 10000.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"-R", "ref"}, {"-R", "a", "-S", "b", "-S", "c"},
          {"-R", std::string(256, 'r'), "-S", "vol"}, {"-R", "r", "-S", std::string(10000, 's')}}) {
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.standardError, kUsage);
        EXPECT_EQ(result.standardOutput, "");
    }
}

TEST_F(Failure, UnreadableSourceStopsBeforeTheReference)
{
    // Both inputs are missing, so getting only the source error proves that the source is read
    // first.
    const ProgramRun result = run({"-R", "does-not-exist", "-S", "missing.img"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, kSourceError);
    // This is where output would go without -o: beside the source and named after it.
    EXPECT_FALSE(fs::exists(path("missing.dcm")));
}

TEST_F(Failure, EmptyReferenceFolder)
{
    fs::create_directories(path("empty/sub"));
    const std::string volume = writeIndexVolume("vol", 4, 4, 2);
    // A folder holding only a subfolder, a path that does not exist and a regular file must all
    // give the same message.
    for (const char* folder : {"empty", "missing", "vol.img"}) {
        const ProgramRun result = run({"-R", folder, "-S", volume, "-o", "out"});
        EXPECT_EQ(result.exitStatus, 1) << folder;
        EXPECT_EQ(result.standardError, kFolderError) << folder;
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

TEST_F(Failure, MissingGeometryWithOtherDimensions)
{
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer; null marks the case
        // that writes no series at all.
        void (*spoil)(fixtures::SeriesOptions&);
        int found;
    };
    const Case cases[] = {
        {"no orientation", [](fixtures::SeriesOptions& o) { o.omitOrientation = true; }, 2},
        {"no position", [](fixtures::SeriesOptions& o) { o.omitPosition = true; }, 2},
        {"no thickness", [](fixtures::SeriesOptions& o) { o.omitSliceThickness = true; }, 2},
        {"no spacing", [](fixtures::SeriesOptions& o) { o.omitPixelSpacing = true; }, 2},
        {"no DICOM file", nullptr, 0},
    };
    // 3 x 3 x 3 voxels do not match the 4 x 4 x 2 reference, so the output geometry has to be
    // computed from the tags that the cases leave out.
    const std::string volume = writeIndexVolume("vol", 3, 3, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from an empty folder keeps files of the previous case from being found.
        fs::remove_all(path("ref"));
        fs::create_directories(path("ref"));
        if (c.spoil) {
            fixtures::SeriesOptions options = smallSeries();
            c.spoil(options);
            ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), options));
        } else {
            std::FILE* f = std::fopen(path("ref/notes.txt").c_str(), "w");
            std::fputs("not DICOM", f);
            std::fclose(f);
        }
        const ProgramRun result = run({"-R", "ref", "-S", volume, "-o", "out"});
        EXPECT_EQ(result.exitStatus, 1);
        const std::string uid = c.found ? "1.2.3.9" : "";
        const std::string report = "\n" + std::to_string(c.found) + " files found for series " + uid;
        const std::size_t at = result.standardError.find(report);
        ASSERT_NE(at, std::string::npos) << result.standardError;
        const std::string noFile = c.found ? std::string() : noReferenceFileLine("ref");
        // Everything after the report is compared up to the end of the stream, so a further
        // message would fail. With no file found, the UID is empty and an extra line precedes the
        // geometry error.
        EXPECT_EQ(result.standardError.substr(at + report.size()), noFile + kGeometryError);
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

TEST_F(Failure, AFailingWriterLeavesTheSlicesBeforeIt)
{
    // The third file by slice location holds 8-bit pixels: slices 1 and 2 are
    // written, then the writer refuses and the run ends.
    fixtures::SeriesOptions options = smallSeries();
    options.sliceCount = 4;
    std::vector<std::string> files;
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), options, &files));
    fixtures::SeriesOptions eightBit = options;
    eightBit.bitsAllocated = 8;
    eightBit.bitsStored = 8;
    eightBit.highBit = 7;
    // Replaces the third file in place and keeps its slice index 2, so the series still has four
    // files in the same order.
    ASSERT_TRUE(fixtures::writeReferenceFile(files[2], eightBit, 2));
    const std::string volume = writeIndexVolume("vol", 4, 4, 4);

    const ProgramRun result = run({"-R", "ref", "-S", volume, "-o", "out"});
    EXPECT_EQ(result.exitStatus, 1);
    // Progress is printed before each write, so the slice that fails is announced too.
    const std::string tail = "\rWriting file 1 out of 4\rWriting file 2 out of 4\rWriting file 3 out of 4"
                             "\nError: Current BitsAllocated: 8, SamplesPerPixel: 1. Supported values: 16, 1"
                             "\nError: Error writing ";
    const std::size_t at = result.standardError.find(tail);
    ASSERT_NE(at, std::string::npos) << result.standardError;
    EXPECT_NE(result.standardError.find("slice_0002.dcm", at), std::string::npos) << result.standardError;
    const std::vector<std::string> written = filesIn(path("out"));
    // Progress counts from 1 but file names from 0: slices 1 and 2 are the files 000_ and 001_.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(fs::path(written[0]).filename().string().substr(0, 4), "000_");
    EXPECT_EQ(fs::path(written[1]).filename().string().substr(0, 4), "001_");
    // The slices left behind must be complete enough to load.
    for (const std::string& file : written)
        EXPECT_NE(load(file), nullptr);
}

TEST_F(Failure, UnwritableOutputRoot)
{
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), smallSeries()));
    const std::string volume = writeIndexVolume("vol", 4, 4, 2);
    // An ordinary file takes the output folder's name, so no file can be created beneath it.
    std::FILE* f = std::fopen(path("plain").c_str(), "w");
    std::fclose(f);
    const ProgramRun result = run({"-R", "ref", "-S", volume, "-o", "plain"});
    EXPECT_EQ(result.exitStatus, 1);
    // The instance UID after 000_ differs from run to run, so the text is matched up to there and
    // then only by its last four characters, which also shows that nothing follows the file name.
    const std::string expected = "\rWriting file 1 out of 2\nError: Not a directory\nError: Error writing plain/000_";
    const std::size_t at = result.standardError.find(expected);
    ASSERT_NE(at, std::string::npos) << result.standardError;
    EXPECT_EQ(result.standardError.substr(result.standardError.size() - 4), ".dcm");
}

}  // namespace
