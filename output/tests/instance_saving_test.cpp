/*
 * Checks the naming and saving of output instances by writing files into a fresh folder and
 * loading them back. The values are read from the saved files, so the tests cover what reaches the
 * disk rather than the object in memory.
 */
#include "output/instance_saving.h"

#include <filesystem>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <gtest/gtest.h>

#include "output/tests/in_memory_reference.h"

namespace {

// The lookup's status is dropped: a missing attribute comes back as an empty string and fails the
// comparison that uses it.
OFString lookUp(DcmItem* item, const DcmTagKey& tag)
{
    OFString value;
    item->findAndGetOFString(tag, value);
    return value;
}

TEST(OutputFileName, HasAtLeastThreeDigits)
{
    // The index is padded with zeros to three digits, and a longer one is not cut: 1234 keeps all
    // four.
    EXPECT_EQ(outputFileName(0, "1.2"), "000_1.2.dcm");
    EXPECT_EQ(outputFileName(41, "1.2"), "041_1.2.dcm");
    EXPECT_EQ(outputFileName(1234, "1.2"), "1234_1.2.dcm");
}

TEST(SaveOutputInstance, SavesANewInstanceOfTheSeries)
{
    const std::string folder = freshFolder("out");
    std::unique_ptr<DcmFileFormat> file = InMemoryReference().make();
    std::string first, second;
    ASSERT_TRUE(saveOutputInstance(0, "1.2.826.0.1.99", *file, folder, first));
    // The same file object is saved again, so the second save must replace the UID and number set
    // by the first. The folder now ends in a slash.
    ASSERT_TRUE(saveOutputInstance(41, "1.2.826.0.1.99", *file, folder + "/", second));

    const std::string firstName = std::filesystem::path(first).filename().string();
    EXPECT_EQ(firstName.substr(0, 4), "000_");
    EXPECT_EQ(first.substr(0, folder.size() + 1), folder + "/");
    // The separator is added even after a trailing slash, giving a double one; the six extra
    // characters are "//041_".
    EXPECT_EQ(second.substr(0, folder.size() + 6), folder + "//041_");

    DcmFileFormat a, b;
    ASSERT_TRUE(a.loadFile(first.c_str()).good());
    ASSERT_TRUE(b.loadFile(second.c_str()).good());
    const OFString uidA = lookUp(a.getDataset(), DCM_SOPInstanceUID);
    const OFString uidB = lookUp(b.getDataset(), DCM_SOPInstanceUID);
    EXPECT_NE(uidA, uidB);
    EXPECT_EQ(firstName, "000_" + std::string(uidA.c_str()) + ".dcm");
    EXPECT_EQ(lookUp(a.getDataset(), DCM_SeriesInstanceUID), "1.2.826.0.1.99");
    EXPECT_EQ(lookUp(b.getDataset(), DCM_SeriesInstanceUID), "1.2.826.0.1.99");
    EXPECT_EQ(lookUp(a.getDataset(), DCM_InstanceNumber), "1");
    // Instance numbers start at 1 while indices start at 0, so index 41 becomes 42.
    EXPECT_EQ(lookUp(b.getDataset(), DCM_InstanceNumber), "42");
    // The meta header names the new instance, not the one the file came from.
    EXPECT_EQ(lookUp(a.getMetaInfo(), DCM_MediaStorageSOPInstanceUID), uidA);
    EXPECT_EQ(lookUp(b.getMetaInfo(), DCM_MediaStorageSOPInstanceUID), uidB);
    EXPECT_EQ(lookUp(a.getDataset(), DCM_PatientName), "Test^Patient");
}

TEST(SaveOutputInstance, ReportsAFailedSaveWithItsPath)
{
    std::unique_ptr<DcmFileFormat> file = InMemoryReference().make();
    std::string path;
    EXPECT_FALSE(saveOutputInstance(3, "1.2.3", *file, "/nonexistent-folder-of-slicegraft", path));
    // The path is filled in even though the save fails. The 39 characters are the folder (33), a
    // slash and "003_1", stopping at the UID's first digit because the rest is new for each save.
    EXPECT_EQ(path.substr(0, 39), "/nonexistent-folder-of-slicegraft/003_1");
}

}  // namespace
