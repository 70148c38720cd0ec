// The same-geometry writer hands the pixel data of each saved file on to the
// next one. Whatever byte order the last save left them in, the next file
// must save exactly the words of its own slice, and only a value of the same
// length, in place of pixel data still on disk, is taken over.

#include <memory>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <gtest/gtest.h>

#include "pixels/pixel_conversion.h"
#include "tests/support/in_memory_reference.h"
#include "writing/slice_writers.h"

namespace slicegraft {

namespace {

// 64 x 64 words are 8192 bytes, past the length that loading reads at once,
// so that a loaded reference keeps its pixel data on disk.
constexpr unsigned short kSide = 64;

float wideValue(int index)
{
    return static_cast<float>(index % 3000) * 0.7f;
}

// A reference of rows x kSide saved in syntax, loaded back with its pixel
// data left on disk.
std::unique_ptr<DcmFileFormat> referenceOnDisk(const std::string& path, E_TransferSyntax syntax,
                                               unsigned short rows = kSide)
{
    InMemoryReference reference;
    reference.rows = rows;
    reference.columns = kSide;
    auto file = std::make_unique<DcmFileFormat>();
    if (reference.make()->saveFile(path.c_str(), syntax).bad() || file->loadFile(path.c_str()).bad())
        return nullptr;
    return file;
}

bool pixelDataOnDisk(DcmFileFormat& file)
{
    DcmElement* element = nullptr;
    return file.getDataset()->findAndGetElement(DCM_PixelData, element).good() && !element->valueLoaded();
}

struct SavedSlice {
    E_TransferSyntax syntax = EXS_Unknown;
    DcmEVR vr = EVR_UNKNOWN;
    std::vector<Uint16> words;
};

SavedSlice savedSlice(const std::string& path)
{
    SavedSlice slice;
    DcmFileFormat saved;
    DcmElement* element = nullptr;
    Uint16* words = nullptr;
    if (saved.loadFile(path.c_str()).bad() || saved.getDataset()->findAndGetElement(DCM_PixelData, element).bad() ||
        element->getUint16Array(words).bad())
        return slice;
    slice.syntax = saved.getDataset()->getOriginalXfer();
    slice.vr = element->getVR();
    slice.words.assign(words, words + element->getLength() / sizeof(Uint16));
    return slice;
}

}  // namespace

TEST(RecycledPixelData, NextFileSavesItsOwnSliceInEveryPairOfSyntaxes)
{
    const E_TransferSyntax syntaxes[] = {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit, EXS_BigEndianExplicit};
    TestVolume volume(kSide, kSide, 2, wideValue);
    for (E_TransferSyntax first : syntaxes) {
        for (E_TransferSyntax second : syntaxes) {
            SCOPED_TRACE(std::string(DcmXfer(first).getXferName()) + " then " + DcmXfer(second).getXferName());
            const std::string folder = freshFolder("recycled");
            std::unique_ptr<DcmFileFormat> firstFile = referenceOnDisk(folder + "/first.dcm", first);
            std::unique_ptr<DcmFileFormat> secondFile = referenceOnDisk(folder + "/second.dcm", second);
            ASSERT_TRUE(firstFile && secondFile);
            ASSERT_TRUE(pixelDataOnDisk(*secondFile));

            SeriesOutput output;
            output.outputRoot = folder;
            output.seriesUid = "1.2.826.0.1.7";
            RecycledPixelData recycled;
            SliceAttempt firstAttempt;
            SliceAttempt secondAttempt;
            ASSERT_TRUE(writeSameGeometrySlice(0, *firstFile, volume.words, output, firstAttempt, &recycled).ok());
            recycled.keepFrom(*firstFile->getDataset());
            EXPECT_FALSE(firstFile->getDataset()->tagExists(DCM_PixelData)) << "the saved value should be kept";
            ASSERT_TRUE(writeSameGeometrySlice(1, *secondFile, volume.words, output, secondAttempt, &recycled).ok());

            const SavedSlice saved = savedSlice(secondAttempt.outputPath);
            EXPECT_EQ(saved.syntax, second);
            EXPECT_EQ(saved.vr, EVR_OW);
            ASSERT_EQ(saved.words.size(), static_cast<std::size_t>(kSide) * kSide);
            const int sliceStart = kSide * kSide;
            for (std::size_t i = 0; i < saved.words.size(); ++i)
                ASSERT_EQ(saved.words[i], voxelToPixel(volume.voxel(sliceStart + static_cast<int>(i)))) << i;
            // The first file's output is unchanged by its value moving on.
            const SavedSlice firstSaved = savedSlice(firstAttempt.outputPath);
            EXPECT_EQ(firstSaved.syntax, first);
            ASSERT_EQ(firstSaved.words.size(), saved.words.size());
            EXPECT_EQ(firstSaved.words[0], voxelToPixel(volume.voxel(0)));
        }
    }
}

TEST(RecycledPixelData, TakesOverOnlyAValueThatFits)
{
    TestVolume volume(kSide, kSide, 1, wideValue);
    const std::string folder = freshFolder("recycled_fit");
    std::unique_ptr<DcmFileFormat> saved = referenceOnDisk(folder + "/saved.dcm", EXS_LittleEndianExplicit);
    ASSERT_TRUE(saved);
    SeriesOutput output;
    output.outputRoot = folder;
    output.seriesUid = "1.2.826.0.1.7";
    SliceAttempt attempt;
    ASSERT_TRUE(writeSameGeometrySlice(0, *saved, volume.words, output, attempt).ok());

    struct Case {
        const char* name;
        unsigned short rows;
        bool loadNext;  // the next file's pixel data read into memory
        bool expectTaken;
    };
    const Case cases[] = {
        {"same size, on disk", kSide, false, true},
        {"another size", kSide / 2, false, false},
        {"already in memory", kSide, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy of the saved file each time: keeping takes its value.
        DcmFileFormat source(*saved);
        RecycledPixelData recycled;
        recycled.keepFrom(*source.getDataset());
        std::unique_ptr<DcmFileFormat> next = referenceOnDisk(folder + "/next.dcm", EXS_LittleEndianExplicit, c.rows);
        ASSERT_TRUE(next);
        if (c.loadNext) {
            ASSERT_TRUE(next->loadAllDataIntoMemory().good());
        }
        const bool wasOnDisk = pixelDataOnDisk(*next);
        Uint16* words = recycled.takeOver(*next->getDataset());
        EXPECT_EQ(words != nullptr, c.expectTaken);
        if (!c.expectTaken) {
            EXPECT_EQ(pixelDataOnDisk(*next), wasOnDisk) << "a refusal should leave the file as it was";
        }
    }
}

TEST(RecycledPixelData, KeepsNothingOfPixelDataStillOnDisk)
{
    const std::string folder = freshFolder("recycled_unsaved");
    std::unique_ptr<DcmFileFormat> unsaved = referenceOnDisk(folder + "/unsaved.dcm", EXS_LittleEndianExplicit);
    std::unique_ptr<DcmFileFormat> next = referenceOnDisk(folder + "/next.dcm", EXS_LittleEndianExplicit);
    ASSERT_TRUE(unsaved && next);
    RecycledPixelData recycled;
    recycled.keepFrom(*unsaved->getDataset());
    EXPECT_TRUE(unsaved->getDataset()->tagExists(DCM_PixelData));
    EXPECT_EQ(recycled.takeOver(*next->getDataset()), nullptr);
}

}  // namespace slicegraft
