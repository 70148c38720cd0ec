#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <newmat/newmat.h>

#include "volume/analyze_header.h"
#include "volume/float_volume.h"
#include "volume/intensity_scan.h"
#include "volume/tests/analyze_bytes.h"
#include "volume/tests/scratch_folder.h"

namespace {

constexpr double kLow = 0.0;
constexpr double kHigh = 2048.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

bool sameBits(const FloatVolume& a, const FloatVolume& b)
{
    return a.voxelCount == b.voxelCount && a.dims[0] == b.dims[0] && a.dims[1] == b.dims[1] &&
           a.dims[2] == b.dims[2] &&
           std::memcmp(a.voxels.get(), b.voxels.get(), sizeof(float) * a.voxelCount) == 0;
}

struct RescaledCase {
    const char* name;
    std::int16_t datatype;
    std::int16_t dims[3];
    // Values by voxel index; indexes past the list repeat it from the start,
    // with the index added so that most voxels differ.
    std::vector<double> values;
};

std::vector<double> voxelValues(const RescaledCase& c)
{
    const int count = c.dims[0] * c.dims[1] * c.dims[2];
    std::vector<double> values(count);
    for (int i = 0; i < count; ++i) {
        const double base = c.values[i % c.values.size()];
        values[i] = i < static_cast<int>(c.values.size()) ? base : base + (i % 97);
    }
    return values;
}

class RescaledLoad : public ::testing::TestWithParam<RescaledCase> {};

}  // namespace

// The fused load must leave exactly the voxels of loading, then rescaling.
TEST_P(RescaledLoad, EqualsLoadingThenRescaling)
{
    const RescaledCase& c = GetParam();
    for (ByteOrder order : {ByteOrder::host, ByteOrder::reversed}) {
        ScratchFolder folder;
        const std::string base = folder.file("volume");
        writePair(base, volumeHeader(order, c.dims[0], c.dims[1], c.dims[2], c.datatype).bytes,
                  imageBytes(c.datatype, voxelValues(c), order));

        FloatVolume expected;
        ASSERT_TRUE(expected.loadAnalyze(base + ".img"));
        rescaleIntensity(expected, kLow, kHigh);
        FloatVolume fused;
        ASSERT_TRUE(fused.loadAnalyzeRescaled(base + ".img", kLow, kHigh));
        EXPECT_TRUE(sameBits(fused, expected)) << c.name << " " << byteOrderName(order);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, RescaledLoad,
    ::testing::Values(
        RescaledCase{"bytes", DT_UNSIGNED_CHAR, {7, 5, 3}, {3, 200, 17, 0, 255}},
        RescaledCase{"shorts_over_several_blocks", DT_SIGNED_SHORT, {40, 30, 3}, {-1000, 5, 3071, -1024, 0}},
        RescaledCase{"floats", DT_FLOAT, {33, 31, 4}, {0.25, -7.5, 1e6, 3.0, -2e5}},
        RescaledCase{"nan_first", DT_FLOAT, {9, 9, 2}, {kNaN, 1.0, 2.0, 3.0}},
        RescaledCase{"nan_and_infinities", DT_FLOAT, {9, 9, 2}, {1.0, kNaN, kInf, -kInf, 4.0}},
        RescaledCase{"constant", DT_FLOAT, {6, 4, 3}, {7.5}},
        RescaledCase{"huge_span", DT_FLOAT, {6, 4, 3}, {-3e38, 3e38, 1.0}}),
    [](const ::testing::TestParamInfo<RescaledCase>& info) { return std::string(info.param.name); });

TEST(RescaledLoadFailure, LeavesTheVolumeAsItWas)
{
    ScratchFolder folder;
    const std::string base = folder.file("short");
    // Two slices announced, one and a half present.
    writePair(base, volumeHeader(ByteOrder::host, 4, 4, 2, DT_SIGNED_SHORT).bytes,
              imageBytes(DT_SIGNED_SHORT, std::vector<double>(24, 9.0), ByteOrder::host));
    FloatVolume volume;
    ASSERT_TRUE(volume.resize(2, 2, 2));
    volume.fill(3.0f);
    EXPECT_FALSE(volume.loadAnalyzeRescaled(base + ".img", kLow, kHigh));
    EXPECT_EQ(volume.dims[0], 2);
    EXPECT_EQ(volume.voxel(1, 1, 1), 3.0f);
    EXPECT_FALSE(volume.loadAnalyzeRescaled(folder.file("absent.img"), kLow, kHigh));
}

// Cut into pieces anywhere, the scan finds what one scan of the whole run finds.
TEST(IntensityScan, GivesTheSameExtremesAndFirstIndicesInAnyPieces)
{
    std::vector<float> values(5000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>((i * 7919) % 1013) - 500.0f;
    values[0] = std::numeric_limits<float>::quiet_NaN();
    values[1] = 600.0f;
    values[2100] = -600.0f;
    values[4000] = -600.0f;  // equal to the minimum: the first one stays
    values[3500] = 600.0f;

    IntensityScan whole;
    whole.add(values.data(), values.size());
    EXPECT_TRUE(std::isnan(whole.minValue)) << "a NaN first voxel stays both extremes";

    std::vector<float> tail(values.begin() + 1, values.end());
    IntensityScan expected;
    expected.add(tail.data(), tail.size());
    EXPECT_EQ(expected.minValue, -600.0f);
    EXPECT_EQ(expected.minIndex, 2099);
    EXPECT_EQ(expected.maxValue, 600.0f);
    EXPECT_EQ(expected.maxIndex, 0);

    for (std::size_t piece : {1u, 7u, 1000u, 1024u, 1500u, 4999u}) {
        IntensityScan pieces;
        for (std::size_t start = 0; start < tail.size(); start += piece)
            pieces.add(tail.data() + start, std::min(piece, tail.size() - start));
        EXPECT_EQ(pieces.minValue, expected.minValue) << piece;
        EXPECT_EQ(pieces.minIndex, expected.minIndex) << piece;
        EXPECT_EQ(pieces.maxValue, expected.maxValue) << piece;
        EXPECT_EQ(pieces.maxIndex, expected.maxIndex) << piece;
    }
}
