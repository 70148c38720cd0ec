#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>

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

std::vector<float> withLast(std::vector<float> values, float last)
{
    values.back() = last;
    return values;
}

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

struct FailedLoadCase {
    const char* name;
    // Makes the pair under base, or what stands in for it.
    void (*make)(const std::string& base);
    VolumeFailure failure;
    // The reason less the folder's path, which comes first in it.
    const char* reason;
};

void writeFloats(const std::string& base, const std::vector<double>& values)
{
    writePair(base, volumeHeader(ByteOrder::host, static_cast<std::int16_t>(values.size()), 1, 1, DT_FLOAT).bytes,
              imageBytes(DT_FLOAT, values, ByteOrder::host));
}

void makeFifo(const std::string& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

// Every failure leaves the volume as it was; a FIFO is refused at once rather
// than waited on.
TEST(RescaledLoadFailure, GivesItsReasonAndLeavesTheVolumeAsItWas)
{
    const std::vector<FailedLoadCase> cases = {
        {"image_short_of_its_second_slice",
         [](const std::string& base) {
             writePair(base, volumeHeader(ByteOrder::host, 4, 4, 2, DT_SIGNED_SHORT).bytes,
                       imageBytes(DT_SIGNED_SHORT, std::vector<double>(24, 9.0), ByteOrder::host));
         },
         VolumeFailure::Unreadable, ""},
        {"absent", [](const std::string&) {}, VolumeFailure::Unreadable, ""},
        {"header_a_fifo",
         [](const std::string& base) {
             writeFloats(base, {1, 2});
             std::remove((base + ".hdr").c_str());
             makeFifo(base + ".hdr");
         },
         VolumeFailure::NotRegularFile, "/volume.hdr is not a regular file"},
        {"image_a_fifo",
         [](const std::string& base) {
             writeFloats(base, {1, 2});
             std::remove((base + ".img").c_str());
             makeFifo(base + ".img");
         },
         VolumeFailure::NotRegularFile, "/volume.img is not a regular file"},
        {"header_a_folder",
         [](const std::string& base) {
             writeFloats(base, {1, 2});
             std::remove((base + ".hdr").c_str());
             ASSERT_EQ(mkdir((base + ".hdr").c_str(), 0700), 0);
         },
         VolumeFailure::NotRegularFile, "/volume.hdr is not a regular file"},
        {"nan_and_infinities_only",
         [](const std::string& base) { writeFloats(base, {kNaN, kInf, -kInf, kNaN}); },
         VolumeFailure::NoFiniteVoxel, "no voxel holds a finite value (all are NaN or infinite)"},
    };
    for (const FailedLoadCase& c : cases) {
        ScratchFolder folder;
        const std::string base = folder.file("volume");
        c.make(base);
        FloatVolume volume;
        ASSERT_TRUE(volume.resize(2, 2, 2));
        volume.fill(3.0f);
        const VolumeStatus status = volume.loadAnalyzeRescaled(base + ".img", kLow, kHigh);
        EXPECT_EQ(status.failure, c.failure) << c.name;
        const std::string expected = *c.reason == '/' ? folder.file("") + (c.reason + 1) : c.reason;
        EXPECT_EQ(status.reason, expected) << c.name;
        EXPECT_EQ(volume.dims[0], 2) << c.name;
        EXPECT_EQ(volume.voxel(1, 1, 1), 3.0f) << c.name;
    }
}

// Cut into pieces anywhere, the scan finds what one scan of the whole run
// finds: the extremes of the finite voxels and their first indices.
TEST(IntensityScan, GivesTheSameExtremesAndFirstIndicesInAnyPieces)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values(5000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>((i * 7919) % 1013) - 500.0f;
    values[0] = nan;
    values[1] = inf;
    values[2] = 600.0f;
    values[2100] = -600.0f;
    values[4000] = -600.0f;  // equal to the minimum: the first one stays
    values[3500] = 600.0f;
    values[3000] = -inf;
    for (std::size_t i = 1024; i < 2048; ++i) values[i] = nan;  // a whole block

    for (std::size_t piece : {1u, 2u, 7u, 1000u, 1024u, 1500u, 4999u, 5000u}) {
        IntensityScan scan;
        for (std::size_t start = 0; start < values.size(); start += piece)
            scan.add(values.data() + start, std::min(piece, values.size() - start));
        ASSERT_TRUE(scan.foundFinite()) << piece;
        EXPECT_TRUE(scan.foundNonFinite()) << piece;
        EXPECT_EQ(scan.minValue, -600.0f) << piece;
        EXPECT_EQ(scan.minIndex, 2100) << piece;
        EXPECT_EQ(scan.maxValue, 600.0f) << piece;
        EXPECT_EQ(scan.maxIndex, 2) << piece;
    }
}

TEST(IntensityScan, TellsWhetherItMetAFiniteAndANonFiniteVoxel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<float> values;
        bool finite;
        bool nonFinite;
    };
    const std::vector<Case> cases = {
        {"finite", {1, 2, 3}, true, false},
        {"largest_finite", {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()}, true, false},
        {"nan_last", {1, 2, nan}, true, true},
        {"minus_infinity_after_a_block", withLast(std::vector<float>(1030, 1.0f), -inf), true, true},
        {"only_nan_and_infinities", {nan, inf, -inf}, false, true},
        {"long_nan", std::vector<float>(3000, nan), false, true},
    };
    for (const Case& c : cases) {
        IntensityScan scan;
        scan.add(c.values.data(), c.values.size());
        EXPECT_EQ(scan.foundFinite(), c.finite) << c.name;
        EXPECT_EQ(scan.foundNonFinite(), c.nonFinite) << c.name;
    }
    IntensityScan empty;
    empty.add(nullptr, 0);
    EXPECT_FALSE(empty.foundFinite());
    EXPECT_FALSE(empty.foundNonFinite());
}
