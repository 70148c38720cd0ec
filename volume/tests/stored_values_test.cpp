// What --keep-values asks of the volume: the first pass tells whether every
// finite voxel is a whole number (only when asked), and the map of stored
// values gives the pixel of each voxel, by hand-computed cases, through the
// voxels and through a table of elements alike.

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixels/intensity_map_view.h"
#include "pixels/intensity_scan.h"
#include "volume/slice_buffer.h"
#include "volume/tests/float_volume.h"
#include "volume/tests/test_sources.h"

namespace slicegraft {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// count voxels of 7, with the given values from index at on.
std::vector<float> sevensWith(std::size_t count, std::size_t at, const std::vector<float>& values)
{
    std::vector<float> voxels(count, 7.0f);
    for (std::size_t i = 0; i < values.size(); ++i)
        voxels[at + i] = values[i];
    return voxels;
}

TEST(IntensityScanWholeNumbers, TellsAFractionAmongTheFiniteVoxels)
{
    struct Case {
        const char* name;
        std::vector<float> voxels;
        bool whole;
    };
    const Case cases[] = {
        {"whole numbers", {-1024.0f, 0.0f, 709.0f, 65535.0f, -32768.0f}, true},
        {"minus zero", {-0.0f, 3.0f}, true},
        // NaN and the infinities are not numbers with a fraction.
        {"NaN and infinities", {kNaN, 1.0f, -kInfinity, kInfinity}, true},
        {"a half", {1.0f, 2.5f}, false},
        {"a fraction below one", {0.25f}, false},
        {"a negative fraction", {-3.75f}, false},
        // Beyond 2^24 every float is whole; 2^23 + 0.5 is not.
        {"large whole numbers", {1e20f, -3e38f, 16777217.0f}, true},
        {"the largest fraction", {8388607.5f}, false},
        // In a whole block, and in the part block after it.
        {"a fraction in the second block", sevensWith(3000, 1500, {0.5f}), false},
        {"a fraction in the part block", sevensWith(3000, 2999, {0.5f}), false},
        {"long and whole", sevensWith(3000, 1024, {kNaN, -5.0f}), true},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{1000}, c.voxels.size()}) {
            IntensityScan scan;
            scan.watchWholeNumbers();
            for (std::size_t start = 0; start < c.voxels.size(); start += piece)
                scan.add(c.voxels.data() + start, std::min(piece, c.voxels.size() - start));
            EXPECT_EQ(scan.allWholeNumbers(), c.whole) << c.name << ", pieces of " << piece;
        }
    }
    // A scan that was not asked never says so.
    IntensityScan plain;
    const float whole[] = {1.0f, 2.0f};
    plain.add(whole, 2);
    EXPECT_FALSE(plain.allWholeNumbers());
}

// Through either first pass, the range says whether the voxels are whole
// numbers exactly when asked.
TEST(FindIntensityRange, FindsWholeNumbersOnlyWhenAsked)
{
    constexpr std::int32_t nx = 40, ny = 30, nz = 3;
    std::vector<std::uint16_t> bits(static_cast<std::size_t>(nx) * ny * nz);
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<std::uint16_t>(i % 300);
    struct Case {
        const char* name;
        std::function<float(std::uint16_t)> value;
        bool whole;
    };
    const Case cases[] = {
        {"labels", [](std::uint16_t b) { return static_cast<float>(b / 50); }, true},
        {"halves", [](std::uint16_t b) { return static_cast<float>(b) * 0.5f; }, false},
    };
    for (const Case& c : cases) {
        ElementTableSource table(NiftiElementType::kUint16, nx, ny, nz, bits, c.value);
        FloatVolume volume;
        ASSERT_TRUE(volume.resize(nx, ny, nz));
        const std::vector<float> voxels = allVoxels(table);
        std::copy(voxels.begin(), voxels.end(), volume.voxels());
        FloatVolumeSource plain(volume);
        for (SliceSource* source : {static_cast<SliceSource*>(&table), static_cast<SliceSource*>(&plain)}) {
            const std::string name = std::string(c.name) + (source == &table ? " (elements)" : " (voxels)");
            SliceBuffer band;
            ASSERT_TRUE(allocateBand(source->grid(), band));
            IntensityRange range;
            ASSERT_TRUE(findIntensityRange(*source, band, range, true)) << name;
            EXPECT_EQ(range.wholeNumbers, c.whole) << name;
            EXPECT_EQ(range.minValue, c.value(0)) << name;
            EXPECT_EQ(range.maxValue, c.value(299)) << name;
            ASSERT_TRUE(findIntensityRange(*source, band, range)) << name;
            EXPECT_FALSE(range.wholeNumbers) << name << " not asked";
        }
    }
}

// The pixel of v is the whole number nearest (v - intercept) / slope, a half
// up, within lowest..highest; NaN and -infinity lowest, +infinity highest;
// v becomes the pixel's word read unsigned.
TEST(StoredValueMap, GivesTheNearestStepWithinTheBounds)
{
    struct Case {
        const char* name;
        double intercept, slope;
        float lowest, highest;
        std::vector<float> voxels;
        std::vector<float> pixels;
    };
    // Laid out by hand, so that each case reads at a glance.
    // clang-format off
    const Case cases[] = {
        // As they are: slope 1, intercept 0.
        // -1024 is the word 0xFC00, -1 0xFFFF.
        {"HU as they are", 0.0, 1.0, -1024.0f, 709.0f, {-1024.0f, -1.0f, 0.0f, 709.0f}, {64512.0f, 65535.0f, 0.0f, 709.0f}},
        {"labels as they are", 0.0, 1.0, 0.0f, 5.0f, {0.0f, 3.0f, 5.0f}, {0.0f, 3.0f, 5.0f}},
        // (v + 3.5) / 0.25: -3.5 -> 0; -3.4 -> 0.4 -> 0; -3.375 -> 0.5 -> 1
        // (a half up); 0 -> 14; 12.9 -> 65.6 -> 66.
        {"quarter steps", -3.5, 0.25, 0.0f, 66.0f, {-3.5f, -3.4f, -3.375f, 0.0f, 12.9f}, {0.0f, 0.0f, 1.0f, 14.0f, 66.0f}},
        // Below a half of a step stays: (v - 100) / 2 for 100.98 is 0.49.
        {"just below a half", 100.0, 2.0, 0.0f, 10.0f, {100.98f, 101.02f}, {0.0f, 1.0f}},
        {"beyond the bounds", 0.0, 1.0, -5.0f, 5.0f, {-9.0f, 9.0f}, {65531.0f, 5.0f}},
        {"NaN and infinities", -3.5, 0.25, 0.0f, 66.0f, {kNaN, -kInfinity, kInfinity}, {0.0f, 0.0f, 66.0f}},
        {"NaN in signed values", 0.0, 1.0, -1024.0f, 709.0f, {kNaN, kInfinity}, {64512.0f, 709.0f}},
        {"the signed extremes", 0.0, 1.0, -32768.0f, 32767.0f, {-32768.0f, 32767.0f}, {32768.0f, 32767.0f}},
        // The full unsigned range: 100 / 65535 per step.
        {"onto 0..65535", 0.0, 100.0 / 65535.0, 0.0f, 65535.0f, {0.0f, 25.0f, 100.0f}, {0.0f, 16384.0f, 65535.0f}},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<float> values = c.voxels;
        IntensityMap::forStoredValues(c.intercept, c.slope, c.lowest, c.highest).apply(values.data(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(values[i], c.pixels[i]) << c.name << ", voxel " << c.voxels[i];
    }
}

// A long run gives what one voxel at a time gives, and a table of elements
// mapped through the view gives the voxels' pixels.
TEST(StoredValueMap, MapsRunsAndTablesAsSingleVoxels)
{
    const IntensityMap map = IntensityMap::forStoredValues(-1.25, 0.125, 0.0f, 65535.0f);
    constexpr std::int32_t nx = 300, ny = 20, nz = 2;
    std::vector<std::uint16_t> bits(static_cast<std::size_t>(nx) * ny * nz);
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<std::uint16_t>((i * 7919) % 65536);
    ElementTableSource table(NiftiElementType::kInt16, nx, ny, nz, bits,
                             [](std::uint16_t b) { return static_cast<float>(static_cast<std::int16_t>(b)) * 0.1f; });
    IntensityMapView mapped(table, map);
    ASSERT_EQ(mapped.elementValueCount(), 65536);
    std::vector<float> entries(65536);
    mapped.fillElementValues(entries.data());
    const std::vector<float> voxels = allVoxels(mapped);
    const std::vector<float> raw = allVoxels(table);
    for (std::size_t i = 0; i < voxels.size(); ++i) {
        float one = raw[i];
        map.apply(&one, 1);
        ASSERT_EQ(voxels[i], one) << i;
        ASSERT_EQ(entries[bits[i]], one) << i;
    }
    // Whole blocks of a run with NaN and infinities, signed pixels.
    const IntensityMap signedMap = IntensityMap::forStoredValues(0.0, 1.0, -1024.0f, 709.0f);
    std::vector<float> run(3000);
    for (std::size_t i = 0; i < run.size(); ++i)
        run[i] = i % 7 == 0 ? kNaN
            : i % 11 == 0   ? kInfinity
            : i % 13 == 0   ? -kInfinity
                            : static_cast<float>(static_cast<int>(i % 1800) - 1050);
    std::vector<float> mappedRun = run;
    signedMap.apply(mappedRun.data(), mappedRun.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
        float one = run[i];
        signedMap.apply(&one, 1);
        ASSERT_EQ(mappedRun[i], one) << i;
    }
    EXPECT_EQ(mappedRun[0], 64512.0f) << "NaN is the lowest pixel, -1024";
    EXPECT_EQ(mappedRun[11], 709.0f) << "+infinity the highest";
    EXPECT_EQ(mappedRun[13], 64512.0f) << "-infinity the lowest";
}

}  // namespace

}  // namespace slicegraft
