/*
 * Builds the inputs for tests: a small MR data set made from the fields of InMemoryReference, and
 * float volumes filled from a function of the voxel index. The data set is written to a scratch
 * folder and loaded again, so callers get an object backed by a file. The scratch folders are held
 * in one list for the whole test program, because a loaded file may still read its pixels from
 * there.
 */
#include "tests/support/in_memory_reference.h"

#include <memory>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>

#include "dicom/instance_uids.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

// Returns null when saving or loading fails, so a caller must check the result before using it.
std::unique_ptr<DcmFileFormat> InMemoryReference::make() const
{
    auto file = std::make_unique<DcmFileFormat>();
    DcmDataset* d = file->getDataset();
    d->putAndInsertString(DCM_SOPClassUID, UID_MRImageStorage);
    d->putAndInsertString(DCM_SOPInstanceUID, toolkitUid().c_str());
    d->putAndInsertString(DCM_SeriesInstanceUID, "1.2.3.4");
    d->putAndInsertString(DCM_InstanceNumber, "7");
    d->putAndInsertString(DCM_PatientName, "Test^Patient");
    d->putAndInsertString(DCM_Modality, "MR");
    d->putAndInsertUint16(DCM_Rows, rows);
    d->putAndInsertUint16(DCM_Columns, columns);
    d->putAndInsertUint16(DCM_BitsAllocated, bitsAllocated);
    d->putAndInsertUint16(DCM_BitsStored, bitsStored);
    // Keeps the stored bits at the low end of the word: 12 bits stored give a high bit of 11.
    d->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(bitsStored - 1));
    d->putAndInsertUint16(DCM_PixelRepresentation, pixelRepresentation);
    d->putAndInsertUint16(DCM_SamplesPerPixel, samplesPerPixel);
    d->putAndInsertString(DCM_PhotometricInterpretation, samplesPerPixel == 3 ? "RGB" : "MONOCHROME2");
    const std::pair<DcmTagKey, const std::string*> texts[] = {{DCM_PixelSpacing, &pixelSpacing},
                                                              {DCM_SliceThickness, &sliceThickness},
                                                              {DCM_ImageOrientationPatient, &orientation},
                                                              {DCM_ImagePositionPatient, &position},
                                                              {DCM_SliceLocation, &sliceLocation}};
    // An empty string leaves its attribute out altogether, which is how a test gets a reference
    // without, say, a position.
    for (const auto& text : texts)
        if (!text.second->empty())
            d->putAndInsertOFStringArray(text.first, text.second->c_str());
    if (withPixelData) {
        const std::size_t count = std::size_t(rows) * columns * samplesPerPixel;
        if (bitsAllocated == 16) {
            std::vector<Uint16> words(count, 7);
            d->putAndInsertUint16Array(DCM_PixelData, words.data(), count);
        } else {
            // The size is in bytes, not samples: 4 x 4 pixels with 3 samples of 8 bits make 48
            // bytes.
            std::vector<Uint8> bytes(count * bitsAllocated / 8, 7);
            d->putAndInsertUint8Array(DCM_PixelData, bytes.data(), bytes.size());
        }
    }
    // Through a file, so that it carries a transfer syntax and meta header
    // and its pixel data stay on disk until used, as a loaded reference does.
    static int serial = 0;
    // The serial number keeps a second reference made in the same test from sharing the first
    // one's folder name.
    const std::string path = freshFolder("reference_" + std::to_string(serial++)) + "/file.dcm";
    if (file->saveFile(path.c_str(), EXS_LittleEndianExplicit).bad())
        return nullptr;
    auto loaded = std::make_unique<DcmFileFormat>();
    if (loaded->loadFile(path.c_str()).bad())
        return nullptr;
    return loaded;
}

namespace {

FloatVolume volumeOf(int nx, int ny, int nz, float (*value)(int index))
{
    FloatVolume volume;
    // EXPECT rather than ASSERT, since a fatal assertion can't return from a function with a
    // result.
    EXPECT_TRUE(volume.resize(nx, ny, nz));
    for (int i = 0; i < volume.voxelCount(); ++i)
        volume.voxels()[i] = value(i);
    return volume;
}

}  // namespace

// Each member is built from the one before it, so the class must declare them in this order,
// whatever this list says.
TestVolume::TestVolume(int nx, int ny, int nz, float (*value)(int index))
    : volume(volumeOf(nx, ny, nz, value)), source(volume), words(source)
{
    EXPECT_TRUE(words.prepare());
}

namespace {

// The folders the tests made, removed when the test program ends.
std::vector<std::unique_ptr<ScratchFolder>> madeFolders;

}  // namespace

// Call it only while a test runs, as the folder name starts with that test's suite and name.
std::string freshFolder(const std::string& name)
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    madeFolders.push_back(
        std::make_unique<ScratchFolder>(std::string(info->test_suite_name()) + "_" + info->name() + "_" + name));
    return madeFolders.back()->path();
}

}  // namespace slicegraft
