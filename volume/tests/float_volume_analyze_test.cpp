/*
 * Writes Analyze header and image pairs into a scratch folder and checks what loading, raw
 * conversion and saving make of them. One formula both fills an image and predicts its voxels, so
 * a wrong index, element width or byte order shows up as a wrong value. Saving is checked the
 * other way round: the files are compared with bytes assembled here, then loaded back. A refused
 * load must leave the volume unchanged, and a volume too large for a header must leave no header
 * file.
 */
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"
#include "volume/tests/analyze_bytes.h"
#include "volume/tests/bad_pairs.h"
#include "volume/tests/float_volume.h"

namespace slicegraft {

namespace {

constexpr std::int16_t kNx = 3;
constexpr std::int16_t kNy = 4;
constexpr std::int16_t kNz = 5;

// The value of element e of a test image of each datatype: distinct, exact in
// the element type and in single precision, with both bytes of a 16-bit
// element in use.
double elementValue(std::int16_t datatype, int e)
{
    // The largest image here has 60 elements, which keeps each formula within its type: bytes run
    // from 3 to 239, shorts from -15000 to 15503 and floats from -7.5 to 14.625. A larger test
    // image would need new factors, since byte element 64 would already be 259.
    switch (datatype) {
    case 2: return e * 4 + 3;
    case 4: return e * 517 - 15000;
    default: return (e - 20) * 0.375;
    }
}

std::vector<double> imageValues(std::int16_t datatype, int count)
{
    std::vector<double> values;
    for (int e = 0; e < count; ++e)
        values.push_back(elementValue(datatype, e));
    return values;
}

struct LoadCase {
    std::int16_t datatype;
    ByteOrder order;
};

// This text serves both as the failure message and as the test name, so it must stay within
// letters, digits and underscores, as gtest demands of parameter names.
std::string loadCaseText(const LoadCase& c)
{
    return "datatype" + std::to_string(c.datatype) + "_" + byteOrderName(c.order);
}

void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << loadCaseText(c);
}

std::string loadCaseName(const ::testing::TestParamInfo<LoadCase>& info)
{
    return loadCaseText(info.param);
}

class FloatVolumeLoad : public ::testing::TestWithParam<LoadCase> {
protected:
    ScratchFolder folder_;
};

}  // namespace

TEST_P(FloatVolumeLoad, PutsElementXPlusNxTimesYPlusNyTimesZIntoVoxelXYZ)
{
    const LoadCase c = GetParam();
    HeaderBytes header = volumeHeader(c.order, kNx, kNy, kNz, c.datatype);
    header.put<float>(kPixdimOffset + 4, 0.5f);  // pixdim is not taken
    writePair(folder_.file("scan"), header.bytes, imageBytes(c.datatype, imageValues(c.datatype, 60), c.order));

    FloatVolume volume;
    // The pair was written under its base name and is opened here by the name of its image file;
    // the series test below passes the bare base name.
    ASSERT_TRUE(volume.loadAnalyze(folder_.file("scan.img")));
    ASSERT_EQ(volume.dims()[0], kNx);
    ASSERT_EQ(volume.dims()[1], kNy);
    ASSERT_EQ(volume.dims()[2], kNz);
    EXPECT_EQ(volume.voxelCount(), 60);
    for (int z = 0; z < kNz; ++z)
        for (int y = 0; y < kNy; ++y)
            for (int x = 0; x < kNx; ++x)
                EXPECT_EQ(volume.voxel(x, y, z), elementValue(c.datatype, x + kNx * (y + kNy * z))) << x << y << z;
    EXPECT_FALSE(volume.hasVoxelSize());
}

TEST_P(FloatVolumeLoad, ReadsOnlyTheFirstVolumeOfAFourDimensionalFile)
{
    const LoadCase c = GetParam();
    HeaderBytes header = volumeHeader(c.order, kNx, kNy, 2, c.datatype);
    // The dim entries take two bytes each, so this is dim[4], the number of volumes.
    header.put<std::int16_t>(kDimOffset + 8, 3);
    std::vector<double> values = imageValues(c.datatype, 24);
    // The two further volumes repeat the value of element 1, so a loader that read past the first
    // 24 elements into the result would not end with the value of element 23.
    values.resize(3 * 24, elementValue(c.datatype, 1));
    Bytes image = imageBytes(c.datatype, values, c.order);
    // One byte beyond the three volumes: an image file longer than the header asks for must still
    // load.
    image.push_back(0);
    writePair(folder_.file("series"), header.bytes, image);

    FloatVolume volume;
    ASSERT_TRUE(volume.loadAnalyze(folder_.file("series")));
    EXPECT_EQ(volume.voxelCount(), 24);
    // The last voxel of the first volume: 2 + 3 * (3 + 4 * 1) = 23.
    EXPECT_EQ(volume.voxel(2, 3, 1), elementValue(c.datatype, 23));
}

// For datatype 2 the byte order matters to the header alone, since its elements are single bytes.
INSTANTIATE_TEST_SUITE_P(AllDatatypes, FloatVolumeLoad,
                         ::testing::Values(LoadCase{2, ByteOrder::host}, LoadCase{2, ByteOrder::reversed},
                                           LoadCase{4, ByteOrder::host}, LoadCase{4, ByteOrder::reversed},
                                           LoadCase{16, ByteOrder::host}, LoadCase{16, ByteOrder::reversed}),
                         loadCaseName);

TEST(FloatVolumeLoadBadPair, FailsAndLeavesTheVolume)
{
    ScratchFolder folder;
    FloatVolume volume;
    ASSERT_TRUE(volume.resize(2, 1, 1));
    volume.fill(6.0f);
    // One volume goes through all the bad pairs, so the checks after each load also show that the
    // next case starts from an intact volume.
    for (const BadPair& bad : badPairs()) {
        const std::string base = folder.file(bad.name);
        writeBadPair(base, bad);
        EXPECT_EQ(volume.loadAnalyze(base).kind(), bad.failure) << bad.name;
        EXPECT_EQ(volume.voxelCount(), 2) << bad.name;
        EXPECT_EQ(volume.dims()[0], 2) << bad.name;
        EXPECT_EQ(volume.voxels()[1], 6.0f) << bad.name;
    }
}

// Whole-volume mode takes the header's dimensions; single-slice mode fills one
// slice of a volume that has them already.
TEST(FloatVolumeFromAnalyzeData, FillsTheWholeVolumeOrOneSlice)
{
    AnalyzeHeader header;
    header.record.dim[1] = 2;
    header.record.dim[2] = 2;
    header.record.dim[3] = 3;
    header.record.datatype = DT_SIGNED_SHORT;
    const Bytes whole = imageBytes(4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, ByteOrder::host);
    const Bytes slice = imageBytes(4, {-1, -2, -3, -4}, ByteOrder::host);

    FloatVolume volume;
    // A negative slice selects whole-volume mode, which gives the empty volume its 2 x 2 x 3
    // voxels before converting.
    volume.fromAnalyzeData(header, whole.data(), -1);
    ASSERT_EQ(volume.voxelCount(), 12);
    EXPECT_EQ(volume.voxel(1, 1, 2), 12.0f);

    // Slice 1 starts at voxel 2 * 2 * 1 = 4 and covers voxels 4 to 7; its neighbours on both sides
    // must keep their values.
    volume.fromAnalyzeData(header, slice.data(), 1);
    const std::vector<float> expected = {1, 2, 3, 4, -1, -2, -3, -4, 9, 10, 11, 12};
    EXPECT_EQ(std::vector<float>(volume.voxels(), volume.voxels() + 12), expected);

    // Beyond the last slice nothing is written.
    volume.fromAnalyzeData(header, slice.data(), 3);
    EXPECT_EQ(std::vector<float>(volume.voxels(), volume.voxels() + 12), expected);
}

TEST(FloatVolumeFromAnalyzeData, LeavesZerosWithoutUsableElements)
{
    AnalyzeHeader header;
    header.record.dim[1] = 2;
    header.record.dim[2] = 1;
    header.record.dim[3] = 1;
    // The conversion has no case for this datatype, so the header still sets the dimensions but no
    // element reaches the voxels.
    header.record.datatype = DT_SIGNED_INT;
    const Bytes raw = imageBytes(8, {5, 6}, ByteOrder::host);

    FloatVolume volume;
    volume.fromAnalyzeData(header, raw.data(), -1);
    ASSERT_EQ(volume.voxelCount(), 2);
    EXPECT_EQ(volume.voxels()[0], 0.0f);
    EXPECT_EQ(volume.voxels()[1], 0.0f);

    header.record.datatype = DT_FLOAT;
    // The new width forces a new buffer. With unchanged dimensions the old one would stay, and the
    // zeros could be left over from the first call.
    header.record.dim[1] = 3;
    volume.fromAnalyzeData(header, nullptr, -1);
    ASSERT_EQ(volume.voxelCount(), 3);
    EXPECT_EQ(volume.voxels()[2], 0.0f);
}

namespace {

// The header a saved volume must have, in the given byte order.
Bytes savedHeader(ByteOrder order, std::int16_t nx, std::int16_t ny, std::int16_t nz, const float pixdim[3])
{
    // The result is compared with the saved file as a whole, so a byte outside the fields set here
    // must also match what HeaderBytes starts with.
    HeaderBytes header(order);
    header.put<std::int32_t>(kSizeofHdrOffset, 348)
        .put<std::int32_t>(kExtentsOffset, 16384)
        .put(kRegularOffset, 'r')
        .dims({4, nx, ny, nz, 1})
        .put<std::int16_t>(kDatatypeOffset, 16)
        .put<std::int16_t>(kBitpixOffset, 32);
    // The three sizes belong in pixdim[1] to pixdim[3], at byte offsets 4, 8 and 12 of the array;
    // pixdim[0] is not set.
    for (int axis = 0; axis < 3; ++axis)
        header.put(kPixdimOffset + 4 * (axis + 1), pixdim[axis]);
    return header.bytes;
}

// Comparing bytes is stricter than comparing floats: -0.0f equals 0.0f as a number but differs
// from it in the sign bit.
Bytes floatBytes(const std::vector<float>& values, ByteOrder order)
{
    Bytes out;
    for (float value : values) {
        const Bytes element = bytesOf(value, order);
        out.insert(out.end(), element.begin(), element.end());
    }
    return out;
}

}  // namespace

TEST(FloatVolumeSave, WritesSinglePrecisionPairsInEitherByteOrder)
{
    ScratchFolder folder;
    const std::vector<float> values = {0.1f, -2.5f, 1e30f, 7.0f, -0.0f, 3.25f};
    for (ByteOrder order : {ByteOrder::host, ByteOrder::reversed}) {
        FloatVolume volume;
        ASSERT_TRUE(volume.resize(1, 2, 3));
        std::copy(values.begin(), values.end(), volume.voxels());
        volume.setVoxelSize(0.3f, 0.7f, 0.1f);

        const std::string base = folder.file(std::string("saved_") + byteOrderName(order));
        // With the flag set, the voxels are swapped in place before writing, which is why the
        // volume is compared below in the order of the file and not in host order.
        ASSERT_TRUE(volume.saveAnalyze(base, order == ByteOrder::reversed));
        const float pixdim[3] = {0.3f, 0.7f, 0.1f};
        EXPECT_EQ(readFileBytes(base + ".hdr"), savedHeader(order, 1, 2, 3, pixdim)) << byteOrderName(order);
        EXPECT_EQ(readFileBytes(base + ".img"), floatBytes(values, order)) << byteOrderName(order);
        // The voxels stay as they were written.
        EXPECT_EQ(floatBytes(std::vector<float>(volume.voxels(), volume.voxels() + 6), ByteOrder::host),
                  floatBytes(values, order));

        FloatVolume loaded;
        // The loader is not told the byte order, yet must give back host values for both files.
        ASSERT_TRUE(loaded.loadAnalyze(base));
        EXPECT_EQ(floatBytes(std::vector<float>(loaded.voxels(), loaded.voxels() + 6), ByteOrder::host),
                  floatBytes(values, ByteOrder::host));
    }
}

TEST(FloatVolumeSave, LeavesPixdimZeroWithoutAVoxelSize)
{
    ScratchFolder folder;
    FloatVolume volume;
    ASSERT_TRUE(volume.resize(2, 1, 1));
    ASSERT_TRUE(volume.saveAnalyze(folder.file("plain.hdr"), false));
    const float zero[3] = {0, 0, 0};
    EXPECT_EQ(readFileBytes(folder.file("plain.hdr")), savedHeader(ByteOrder::host, 2, 1, 1, zero));
}

TEST(FloatVolumeSave, FailsForUnwritablePathsAndSizesAHeaderCannotHold)
{
    ScratchFolder folder;
    FloatVolume volume;
    ASSERT_TRUE(volume.resize(2, 1, 1));
    EXPECT_FALSE(volume.saveAnalyze(folder.file("missing/folder/out"), false));

    FloatVolume wide;
    // One more than 32767, the largest size a 16-bit header field holds. The volume itself is
    // allowed; saving refuses it before a file is opened.
    ASSERT_TRUE(wide.resize(32768, 1, 1));
    EXPECT_FALSE(wide.saveAnalyze(folder.file("wide"), false));
    EXPECT_FALSE(fileExists(folder.file("wide.hdr")));
}

}  // namespace slicegraft
