// A reference prepared for output: compressed pixel data give way to plain
// words that the writers fill, without being decoded, and the file then goes
// out in explicit VR little endian; a MOSAIC template used for new slices no
// longer declares a mosaic.

#include <memory>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>
#include <gtest/gtest.h>

#include "tests/fixtures/fixture_compression.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/in_memory_reference.h"
#include "writing/slice_writers.h"
#include "writing/template_preparation.h"

namespace slicegraft {

namespace {

using fixtures::Compression;

constexpr int kSide = 4;

float indexValue(int index)
{
    return static_cast<float>(index);
}

std::unique_ptr<DcmFileFormat> loaded(const std::string& path)
{
    auto file = std::make_unique<DcmFileFormat>();
    if (file->loadFile(path.c_str()).bad())
        return nullptr;
    return file;
}

std::string metaSyntax(const std::string& path)
{
    DcmFileFormat file;
    OFString uid;
    if (file.loadFile(path.c_str()).bad())
        return "unreadable";
    file.getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, uid);
    return uid.c_str();
}

// The reference series' one file (4 x 4), written and then kept as syntax.
std::string referenceFile(const std::string& folder, bool markedJpeg2000, const Compression* compression)
{
    fixtures::SeriesOptions options;
    options.rows = kSide;
    options.columns = kSide;
    options.markedJpeg2000 = markedJpeg2000;
    const std::string plain = folder + "/plain.dcm";
    EXPECT_TRUE(fixtures::writeReferenceFile(plain, options, 0));
    if (compression == nullptr)
        return plain;
    const std::string compressed = folder + "/compressed.dcm";
    EXPECT_TRUE(fixtures::recompressFile(plain, compressed, *compression));
    return compressed;
}

TEST(PrepareReferenceForOutput, CompressedPixelDataBecomeWordsForTheWriter)
{
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);
    const Compression jpeg = Compression::JpegLossless;
    std::unique_ptr<DcmFileFormat> file = loaded(referenceFile(freshFolder("ref"), false, &jpeg));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->getDataset()->getOriginalXfer(), EXS_JPEGProcess14SV1);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(prepareReferenceForOutput(*file, 6, SliceUse::SameSlices).ok());
        DcmElement* pixels = nullptr;
        ASSERT_TRUE(file->getDataset()->findAndGetElement(DCM_PixelData, pixels).good());
        EXPECT_EQ(pixels->getVR(), EVR_OW);
        EXPECT_EQ(pixels->getLength(), 12u);
        EXPECT_EQ(file->getDataset()->getOriginalXfer(), EXS_LittleEndianExplicit);
    }
}

TEST(PrepareReferenceForOutput, UncompressedFilesAreLeftAsTheyAre)
{
    std::unique_ptr<DcmFileFormat> file = loaded(referenceFile(freshFolder("ref"), false, nullptr));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(prepareReferenceForOutput(*file, 6, SliceUse::NewSlices).ok());
    DcmElement* pixels = nullptr;
    ASSERT_TRUE(file->getDataset()->findAndGetElement(DCM_PixelData, pixels).good());
    EXPECT_EQ(pixels->getLength(), 2u * kSide * kSide);
}

// Both writers, from a JPEG 2000 file whose pixel data are no code stream at
// all: nothing is decoded, every word is the volume's, and the file goes out
// in explicit VR little endian.
TEST(PrepareReferenceForOutput, BothWritersWriteCompressedReferencesUncompressed)
{
    for (bool resliced : {false, true}) {
        SCOPED_TRACE(resliced ? "resliced" : "same geometry");
        std::unique_ptr<DcmFileFormat> file = loaded(referenceFile(freshFolder("ref"), true, nullptr));
        ASSERT_NE(file, nullptr);
        const std::string folder = freshFolder("out");
        SeriesOutput output;
        SliceAttempt attempt{"ref-0", {}, ""};
        output.outputRoot = folder;
        output.seriesUid = "1.2.826.0.1.7";
        TestVolume volume(kSide, kSide, 2, indexValue);
        std::vector<std::uint16_t> buffer;
        CentredPlacement geometry;
        geometry.volumeDims[0] = kSide;
        geometry.volumeDims[1] = kSide;
        geometry.volumeDims[2] = 2;
        geometry.volumeVoxelSize[0] = geometry.volumeVoxelSize[1] = geometry.volumeVoxelSize[2] = 1.0;
        geometry.sliceNormal.z = 1.0;
        const OutputStatus written = resliced
            ? writeReslicedSlice(*file, volume.words, 0, geometry, output, attempt, buffer)
            : writeSameGeometrySlice(0, *file, volume.words, output, attempt);
        ASSERT_TRUE(written.ok()) << written.reason();
        EXPECT_EQ(metaSyntax(attempt.outputPath), UID_LittleEndianExplicitTransferSyntax);
        std::unique_ptr<DcmFileFormat> saved = loaded(attempt.outputPath);
        ASSERT_NE(saved, nullptr);
        const Uint16* words = nullptr;
        unsigned long count = 0;
        ASSERT_TRUE(saved->getDataset()->findAndGetUint16Array(DCM_PixelData, words, &count).good());
        ASSERT_EQ(count, static_cast<unsigned long>(kSide * kSide));
        // Same geometry: word i is voxel i of slice 0; resliced: slice 0 is
        // volume slice 1 reversed, so word 0 is voxel 31.
        EXPECT_EQ(words[0], resliced ? 31 : 0);
        EXPECT_EQ(words[5], resliced ? 26 : 5);
    }
}

// A template with the given ImageType and Siemens' mosaic elements beside
// other private ones.
std::unique_ptr<DcmFileFormat> mosaicTemplate(const char* imageType)
{
    fixtures::SeriesOptions options;
    options.rows = kSide;
    options.columns = kSide;
    options.mosaic = true;
    const std::string path = freshFolder("mosaic") + "/file.dcm";
    EXPECT_TRUE(fixtures::writeReferenceFile(path, options, 0));
    std::unique_ptr<DcmFileFormat> file = loaded(path);
    if (file)
        file->getDataset()->putAndInsertOFStringArray(DCM_ImageType, imageType);
    return file;
}

std::string imageTypeOf(DcmFileFormat& file)
{
    OFString value;
    file.getDataset()->findAndGetOFStringArray(DCM_ImageType, value);
    return value.c_str();
}

bool holds(DcmFileFormat& file, Uint16 group, Uint16 element)
{
    return file.getDataset()->tagExists(DcmTagKey(group, element));
}

TEST(PrepareReferenceForOutput, NewSlicesOfAMosaicTemplateAreNoMosaics)
{
    const struct {
        const char* imageType;
        const char* after;
    } cases[] = {
        {"ORIGINAL\\PRIMARY\\M\\ND\\MOSAIC", "ORIGINAL\\PRIMARY\\M\\ND"},
        {"MOSAIC\\PRIMARY", "PRIMARY"},
        {"DERIVED\\\\MOSAIC\\NORM", "DERIVED\\\\NORM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.imageType);
        std::unique_ptr<DcmFileFormat> file = mosaicTemplate(c.imageType);
        ASSERT_NE(file, nullptr);
        for (int pass = 0; pass < 2; ++pass)
            ASSERT_TRUE(prepareReferenceForOutput(*file, kSide * kSide, SliceUse::NewSlices).ok());
        EXPECT_EQ(imageTypeOf(*file), c.after);
        EXPECT_FALSE(holds(*file, 0x0019, 0x100A));
        EXPECT_FALSE(holds(*file, 0x0019, 0x1029));
        EXPECT_FALSE(holds(*file, 0x0029, 0x1010));
        // Every other private element stays, the creators too.
        for (const auto& kept : {std::make_pair(0x0019, 0x0010), std::make_pair(0x0019, 0x100B),
                                 std::make_pair(0x0029, 0x0010), std::make_pair(0x0029, 0x1020)})
            EXPECT_TRUE(holds(*file, static_cast<Uint16>(kept.first), static_cast<Uint16>(kept.second)));
    }
}

TEST(PrepareReferenceForOutput, MosaicsStayInTheirOwnSlicesAndWithoutTheValue)
{
    // Same-geometry slices are the reference's own images; without MOSAIC in
    // ImageType, the private elements are not the template's to judge.
    for (const auto& c : {std::make_pair("ORIGINAL\\PRIMARY\\M\\ND\\MOSAIC", SliceUse::SameSlices),
                          std::make_pair("ORIGINAL\\PRIMARY\\M\\ND", SliceUse::NewSlices)}) {
        SCOPED_TRACE(c.first);
        std::unique_ptr<DcmFileFormat> file = mosaicTemplate(c.first);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(prepareReferenceForOutput(*file, kSide * kSide, c.second).ok());
        EXPECT_EQ(imageTypeOf(*file), c.first);
        EXPECT_TRUE(holds(*file, 0x0019, 0x100A));
        EXPECT_TRUE(holds(*file, 0x0029, 0x1010));
    }
}

}  // namespace

}  // namespace slicegraft
