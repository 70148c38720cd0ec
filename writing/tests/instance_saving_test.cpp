/*
 * Saves in-memory reference files through saveOutputInstance and reads the results back from disk.
 * The slice index sets both the number that leads the file name and InstanceNumber, which is one
 * higher, while a new instance UID goes into the name, the dataset and the meta header alike. A
 * failed save comes back as a kind and a reason, with the path still filled in. The last test
 * compares the saved bytes with those of the toolkit's own saveFile, in four transfer syntaxes.
 */
#include "writing/slice_saving.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <gtest/gtest.h>

#include "tests/support/dicom_values.h"
#include "tests/support/in_memory_reference.h"

namespace slicegraft {

namespace {

// Binary mode keeps line ends untranslated, so that the bytes compare exactly. A file that cannot
// be opened gives an empty string.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Names come in no fixed order and without those of subfolders. Hidden names are listed too, so a
// temporary file left behind would show.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(OutputFileName, HasAtLeastThreeDigits)
{
    EXPECT_EQ(outputFileName(0, "1.2"), "000_1.2.dcm");
    EXPECT_EQ(outputFileName(41, "1.2"), "041_1.2.dcm");
    EXPECT_EQ(outputFileName(1234, "1.2"), "1234_1.2.dcm");
}

TEST(SaveOutputInstance, SavesANewInstanceOfTheSeries)
{
    const std::string folder = freshFolder("out");
    std::unique_ptr<DcmFileFormat> file = InMemoryReference().make();
    std::string first, second;
    ASSERT_TRUE(saveOutputInstance(0, "1.2.826.0.1.99", *file, folder, first).ok());
    // The folder already ends in a slash here and another is added, hence the double slash
    // expected below.
    ASSERT_TRUE(saveOutputInstance(41, "1.2.826.0.1.99", *file, folder + "/", second).ok());

    const std::string firstName = std::filesystem::path(first).filename().string();
    EXPECT_EQ(firstName.substr(0, 4), "000_");
    EXPECT_EQ(first.substr(0, folder.size() + 1), folder + "/");
    // Six characters past the folder: two slashes and the four of 041_.
    EXPECT_EQ(second.substr(0, folder.size() + 6), folder + "//041_");

    DcmFileFormat a, b;
    ASSERT_TRUE(a.loadFile(first.c_str()).good());
    ASSERT_TRUE(b.loadFile(second.c_str()).good());
    const OFString uidA = valueText(a.getDataset(), DCM_SOPInstanceUID);
    const OFString uidB = valueText(b.getDataset(), DCM_SOPInstanceUID);
    EXPECT_NE(uidA, uidB);
    EXPECT_EQ(firstName, "000_" + std::string(uidA.c_str()) + ".dcm");
    EXPECT_EQ(valueText(a.getDataset(), DCM_SeriesInstanceUID), "1.2.826.0.1.99");
    EXPECT_EQ(valueText(b.getDataset(), DCM_SeriesInstanceUID), "1.2.826.0.1.99");
    EXPECT_EQ(valueText(a.getDataset(), DCM_InstanceNumber), "1");
    // Index 41 is the 42nd instance: the name counts from 0, the attribute from 1.
    EXPECT_EQ(valueText(b.getDataset(), DCM_InstanceNumber), "42");
    // The meta header names the new instance, not the one the file came from.
    EXPECT_EQ(valueText(a.getMetaInfo(), DCM_MediaStorageSOPInstanceUID), uidA);
    EXPECT_EQ(valueText(b.getMetaInfo(), DCM_MediaStorageSOPInstanceUID), uidB);
    EXPECT_EQ(valueText(a.getDataset(), DCM_PatientName), "Test^Patient");
}

TEST(SaveOutputInstance, ReportsAFailedSaveWithItsPathAndReason)
{
    std::unique_ptr<DcmFileFormat> file = InMemoryReference().make();
    std::string path;
    const OutputStatus saved = saveOutputInstance(3, "1.2.3", *file, "/nonexistent-folder-of-slicegraft", path);
    EXPECT_EQ(saved.kind(), OutputFailure::SaveFailed);
    EXPECT_EQ(saved.reason(), "No such file or directory");
    // The folder has 33 characters and /003_1 six more, 39 in all. The last 1 is the first digit
    // of the new UID, whose rest is not known beforehand.
    EXPECT_EQ(path.substr(0, 39), "/nonexistent-folder-of-slicegraft/003_1");
}

TEST(TemporaryFileName, IsHiddenAndEndsInPart)
{
    EXPECT_EQ(temporaryFileName("000_1.2.dcm"), ".000_1.2.dcm.part");
}

// What the toolkit's own save writes is the reference: the checked stream and
// the rename change how the bytes reach the file, never which bytes.
TEST(SaveOutputInstance, WritesTheToolkitsBytesInEveryTransferSyntaxAndNoOtherFile)
{
    const E_TransferSyntax syntaxes[] = {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit, EXS_BigEndianExplicit,
                                         EXS_DeflatedLittleEndianExplicit};
    for (E_TransferSyntax syntax : syntaxes) {
        SCOPED_TRACE(DcmXfer(syntax).getXferName());
        const std::string folder = freshFolder("syntax");
        InMemoryReference reference;
        reference.rows = 64;
        reference.columns = 64;
        const std::string referencePath = freshFolder("syntax_reference") + "/file.dcm";
        ASSERT_TRUE(reference.make()->saveFile(referencePath.c_str(), syntax).good());
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(referencePath.c_str()).good());

        std::string path;
        ASSERT_TRUE(saveOutputInstance(0, "1.2.826.0.1.99", file, folder, path).ok());
        const std::string byTheToolkit = freshFolder("syntax_toolkit") + "/file.dcm";
        // This save has to follow saveOutputInstance, which puts the new UIDs into the same
        // object; saved earlier, the file would still hold the reference's and the bytes would
        // differ.
        ASSERT_TRUE(file.saveFile(byTheToolkit.c_str()).good());
        EXPECT_EQ(bytesOf(path), bytesOf(byTheToolkit));
        // One name in the folder means that the temporary file was renamed, not copied and left.
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{std::filesystem::path(path).filename().string()});
    }
}

}  // namespace

}  // namespace slicegraft
