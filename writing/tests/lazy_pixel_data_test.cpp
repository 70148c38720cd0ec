// A reference file loaded with the toolkit's defaults keeps large pixel data on
// disk; the same-geometry writer then replaces them without reading them. The
// saved slice must be what a fully loaded file gives, in every transfer syntax.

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

// 64 x 64 words are 8192 bytes, past the length that loading reads at once.
constexpr unsigned short kSide = 64;

// Runs from 0 to about 2099.3 and repeats after 3000 voxels, not after a slice of 4096. Voxel 4096
// is 1096 * 0.7, about 767.2, where voxel 0 is 0, so words of the wrong slice are noticed.
float wideValue(int index)
{
    return static_cast<float>(index % 3000) * 0.7f;
}

// Gives no words if the file cannot be loaded or has no 16-bit pixel data. The syntax is set only
// once loading succeeds, so callers start it at EXS_Unknown.
std::vector<Uint16> savedWords(const std::string& path, E_TransferSyntax& syntax)
{
    DcmFileFormat saved;
    if (saved.loadFile(path.c_str()).bad())
        return {};
    syntax = saved.getDataset()->getOriginalXfer();
    const Uint16* words = nullptr;
    unsigned long count = 0;
    if (saved.getDataset()->findAndGetUint16Array(DCM_PixelData, words, &count).bad())
        return {};
    // The array belongs to the local file object, so it is copied out before that goes.
    return std::vector<Uint16>(words, words + count);
}

}  // namespace

TEST(SameGeometryLazyPixelData, SavesWhatALoadedFileSaves)
{
    const E_TransferSyntax syntaxes[] = {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit, EXS_BigEndianExplicit};
    TestVolume volume(kSide, kSide, 2, wideValue);
    for (E_TransferSyntax syntax : syntaxes) {
        SCOPED_TRACE(DcmXfer(syntax).getXferName());
        const std::string folder = freshFolder("lazy");
        InMemoryReference reference;
        reference.rows = kSide;
        reference.columns = kSide;
        const std::string referencePath = folder + "/reference.dcm";
        ASSERT_TRUE(reference.make()->saveFile(referencePath.c_str(), syntax).good());

        DcmFileFormat onDisk;
        ASSERT_TRUE(onDisk.loadFile(referencePath.c_str()).good());
        DcmElement* element = nullptr;
        ASSERT_TRUE(onDisk.getDataset()->findAndGetElement(DCM_PixelData, element).good());
        ASSERT_FALSE(element->valueLoaded()) << "the pixel data should still be on disk";
        // The copy is made before anything is loaded or written: loading onDisk itself would read
        // the pixel data that this test needs left in the file.
        DcmFileFormat loaded(onDisk);
        ASSERT_TRUE(loaded.loadAllDataIntoMemory().good());

        SeriesOutput lazyOutput;
        lazyOutput.outputRoot = folder;
        lazyOutput.seriesUid = "1.2.826.0.1.7";
        SliceAttempt lazyAttempt;
        SliceAttempt loadedAttempt;
        ASSERT_TRUE(writeSameGeometrySlice(1, onDisk, volume.words, lazyOutput, lazyAttempt).ok());
        ASSERT_TRUE(writeSameGeometrySlice(1, loaded, volume.words, lazyOutput, loadedAttempt).ok());

        E_TransferSyntax lazySyntax = EXS_Unknown;
        E_TransferSyntax loadedSyntax = EXS_Unknown;
        const std::vector<Uint16> lazyWords = savedWords(lazyAttempt.outputPath, lazySyntax);
        const std::vector<Uint16> loadedWords = savedWords(loadedAttempt.outputPath, loadedSyntax);
        EXPECT_EQ(lazySyntax, syntax);
        EXPECT_EQ(loadedSyntax, syntax);
        // Stops here on a failed read, since two empty vectors would pass as equal in the next
        // check.
        ASSERT_EQ(lazyWords.size(), static_cast<std::size_t>(kSide) * kSide);
        EXPECT_EQ(lazyWords, loadedWords);
        // Slice 1 starts at voxel 4096, so word i belongs to voxel 4096 + i.
        const int slice = kSide * kSide;
        // Five samples (0, 977, 1954, 2931 and 3908) tie the words to the volume; the comparison
        // above has already covered each word against the loaded file's.
        for (std::size_t i = 0; i < lazyWords.size(); i += 977)
            EXPECT_EQ(lazyWords[i], voxelToPixel(volume.voxel(slice + static_cast<int>(i)))) << i;
    }
}

}  // namespace slicegraft
