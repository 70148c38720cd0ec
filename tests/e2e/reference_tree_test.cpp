// A reference folder as a CD delivers it: a DICOMDIR written by dcmmkdir at
// its root and two series in nested folders, read with --recursive (with and
// without -u) and listed with --list-series, every line checked.

#include <filesystem>
#include <sstream>

#include <dcmtk/dcmdata/dcdeftag.h>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/peer_tools.h"
#include "tests/expected_messages.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

const char* const kAxialSeries = "1.2.826.0.1.3680043.2.1143.41";
const char* const kSagittalSeries = "1.2.826.0.1.3680043.2.1143.42";

// A newline at the very start gives an empty first entry, which is why the expected lists for
// standard error begin with "". A newline at the end adds no entry, and carriage returns stay
// inside their line.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

// For total 2 this gives "\rReading file 1 out of 2\rReading file 2 out of 2". No newline
// separates the steps, so linesOf keeps the whole count as one entry.
std::string progress(const char* verb, int total)
{
    std::string text;
    for (int i = 1; i <= total; ++i)
        text += "\r" + std::string(verb) + " file " + std::to_string(i) + " out of " + std::to_string(total);
    return text;
}

// Builds the same small medium for each test: four axial slices, two sagittal ones, a DICOMDIR and
// a symbolic link. The expected counts, listing rows and positions below depend on these settings,
// so a change in SetUp must be carried through to them.
class ReferenceTree : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        // The skip returns from SetUp at once, and the test body is then not run.
        if (!haveTool("dcmmkdir"))
            GTEST_SKIP() << "dcmmkdir is not installed";
        // File IDs of a medium: at most eight upper-case characters a component.
        fixtures::SeriesOptions axial;
        axial.seriesUid = kAxialSeries;
        axial.sliceCount = 4;
        axial.echoTime = 20.0;
        axial.seriesNumber = "3";
        axial.seriesDescription = "t2 axial";
        // Slice 0 becomes IM000001, which uses all eight characters; a slice number of two digits
        // would make nine.
        axial.fileName = [](int slice) { return "IM00000" + std::to_string(slice + 1); };
        ASSERT_TRUE(fixtures::writeReferenceSeries(path("cd/DICOM/ST000001/SE000001"), axial));
        // The copy keeps the naming function too, so both series folders hold an IM000001 and only
        // the folder tells the files apart.
        fixtures::SeriesOptions sagittal = axial;
        sagittal.seriesUid = kSagittalSeries;
        sagittal.modality = fixtures::Modality::CT;
        // Without an echo time the series' EchoTimes column in the listing is empty.
        sagittal.echoTime.reset();
        sagittal.sliceCount = 2;
        sagittal.seriesNumber = "4";
        sagittal.seriesDescription = "scout sagittal";
        // Rows run along +y and columns along -z, which the listing must call sagittal.
        const double cosines[6] = {0, 1, 0, 0, 0, -1};
        std::copy(cosines, cosines + 6, sagittal.orientation);
        ASSERT_TRUE(fixtures::writeReferenceSeries(path("cd/DICOM/ST000001/SE000002"), sagittal));
        // Changing into cd first makes the file IDs relative to the root of the medium, and
        // dcmmkdir writes the DICOMDIR there.
        ASSERT_EQ(runShell("cd " + quoted(path("cd")) + " && dcmmkdir -q +r --output-file DICOMDIR DICOM"), 0);
        ASSERT_TRUE(fs::is_regular_file(path("cd/DICOMDIR")));
        // A link to a folder of the tree, which the walk does not follow.
        fs::create_directory_symlink("DICOM/ST000001", path("cd/LINK"));
    }

    // The Image Position (Patient) texts of the files.
    std::vector<std::string> positionsOf(const std::vector<std::string>& files)
    {
        // Positions keep the order of the files passed in, so comparing the result also checks the
        // order of the slices.
        std::vector<std::string> positions;
        for (const std::string& file : files) {
            std::unique_ptr<DcmFileFormat> format = load(file);
            positions.push_back(text(format->getDataset(), DCM_ImagePositionPatient));
        }
        return positions;
    }
};

TEST_F(ReferenceTree, RecursiveRunTakesTheFirstSeriesAndSaysWhatElseIsThere)
{
    const std::string volume = writeIndexVolume("vol", 8, 8, 4);
    const ProgramRun result = run({"-R", "cd", "--recursive", "-S", volume, "-o", "out"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    // Four axial files, two sagittal ones and the DICOMDIR; not the link's.
    EXPECT_EQ(
        linesOf(result.standardError),
        (std::vector<std::string>{"", "Reading DICOM dir...", progress("Reading", 7),
                                  std::string("4 files found for series ") + kAxialSeries,
                                  "1 other series in the folder skipped; --list-series lists them, -u chooses one",
                                  "Writing DICOM...", progress("Writing", 4)}));
    const std::vector<std::string> outputs = filesIn(path("out"));
    ASSERT_EQ(outputs.size(), 4u);
    // Only z changes, by 2 from one file to the next: the outputs follow the slices from 10 up to
    // 16.
    EXPECT_EQ(positionsOf(outputs),
              (std::vector<std::string>{"-120\\-110\\10", "-120\\-110\\12", "-120\\-110\\14", "-120\\-110\\16"}));
}

// The reading count stays at 7, since the files of both series are still read before one is
// chosen. With -u given, no line about skipped series is expected.
TEST_F(ReferenceTree, RecursiveRunTakesTheChosenSeries)
{
    const std::string volume = writeIndexVolume("vol", 8, 8, 2);
    const ProgramRun result = run({"-R", "cd", "--recursive", "-u", kSagittalSeries, "-S", volume, "-o", "out"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(linesOf(result.standardError),
              (std::vector<std::string>{"", "Reading DICOM dir...", progress("Reading", 7),
                                        std::string("2 files found for series ") + kSagittalSeries, "Writing DICOM...",
                                        progress("Writing", 2)}));
    const std::vector<std::string> outputs = filesIn(path("out"));
    ASSERT_EQ(outputs.size(), 2u);
    // CT occurs in the sagittal series alone, so the modality shows which reference the output was
    // made from.
    std::unique_ptr<DcmFileFormat> first = load(outputs[0]);
    EXPECT_EQ(text(first->getDataset(), DCM_Modality), "CT");
}

TEST_F(ReferenceTree, ListsTheSeriesOfTheTree)
{
    const ProgramRun result = run({"--list-series", "--recursive", "-R", "cd"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    // Progress and messages must stay away here, although the same seven files are in the tree.
    EXPECT_EQ(result.standardError, "");
    // The echo time 20.0 is listed as "20". In the sagittal row two tabs in a row hold the place
    // of the missing echo time, so the columns stay aligned.
    EXPECT_EQ(linesOf(result.standardOutput),
              (std::vector<std::string>{
                  "SeriesInstanceUID\tModality\tSeriesNumber\tSeriesDescription\tFiles\tEchoTimes\tOrientation",
                  std::string(kAxialSeries) + "\tMR\t3\tt2 axial\t4\t20\taxial",
                  std::string(kSagittalSeries) + "\tCT\t4\tscout sagittal\t2\t\tsagittal"}));
}

TEST_F(ReferenceTree, ReadFlatTheMediumHoldsNoReferenceFile)
{
    // Its root holds the DICOMDIR alone, which is never a series member.
    ProgramRun result = run({"--list-series", "-R", "cd"});
    // Finding no series is a success for the listing, which prints its header alone; the
    // conversion from the same folder below must fail.
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(linesOf(result.standardOutput),
              (std::vector<std::string>{
                  "SeriesInstanceUID\tModality\tSeriesNumber\tSeriesDescription\tFiles\tEchoTimes\tOrientation"}));

    const std::string volume = writeIndexVolume("vol", 8, 8, 4);
    result = run({"-R", "cd", "-S", volume, "-o", "out"});
    EXPECT_EQ(result.exitStatus, 1);
    // The expected messages carry their own leading newline. In the output it ends the line
    // before, so substr(1) drops it for the comparison. The DICOMDIR still counts as one file
    // read, and the series line ends in a space because no UID follows.
    EXPECT_EQ(linesOf(result.standardError),
              (std::vector<std::string>{"", "Reading DICOM dir...", progress("Reading", 1), "0 files found for series ",
                                        noReferenceFileLine("cd").substr(1), std::string(kGeometryError).substr(1)}));
    // The failed run must not leave even an empty output folder behind.
    EXPECT_FALSE(fs::exists(path("out")));
}

}  // namespace

}  // namespace slicegraft
