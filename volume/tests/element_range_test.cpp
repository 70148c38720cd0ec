// The range of a volume that is a table of its 8- or 16-bit elements, from the
// elements' extremes: the range a scan of every voxel finds, or none where the
// table does not allow it; and the map made from it maps as the oracle does.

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
#include "volume/tests/intensity_map_search.h"
#include "volume/tests/test_sources.h"

namespace slicegraft {

namespace {

constexpr std::int32_t kNx = 300, kNy = 70, kNz = 2;

struct TypeCase {
    const char* name;
    NiftiElementType type;
    // The element of each bit pattern.
    double (*valueOf)(std::uint16_t bits);
    // Two present elements, as bit patterns, that are the least and greatest.
    std::uint16_t least;
    std::uint16_t greatest;
};

const TypeCase kTypes[] = {
    {"uint8", NiftiElementType::kUint8, [](std::uint16_t b) { return double(std::uint8_t(b)); }, 3, 250},
    {"int8", NiftiElementType::kInt8, [](std::uint16_t b) { return double(std::int8_t(b)); }, 0x85, 0x70},
    {"int16", NiftiElementType::kInt16, [](std::uint16_t b) { return double(std::int16_t(b)); }, 0x8100, 0x7e00},
    {"uint16", NiftiElementType::kUint16, [](std::uint16_t b) { return double(b); }, 0x0010, 0xfe00},
};

struct TableCase {
    const char* name;
    std::function<float(double element)> value;
    bool found;  // the range comes from the elements
};

// Elements between the type's least and greatest (each range holds 100,
// where the tables below turn or are NaN), in a pattern that puts the
// extremes deep inside the volume.
std::vector<std::uint16_t> elementsOf(const TypeCase& t)
{
    std::vector<std::uint16_t> bits(static_cast<std::size_t>(kNx) * kNy * kNz);
    const double low = t.valueOf(t.least);
    const double high = t.valueOf(t.greatest);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        // A value strictly between the extremes, back to its bits.
        const double value = low + 1 + static_cast<double>((i * 7919) % 97) * (high - low - 2) / 96.0;
        const auto whole = static_cast<long>(std::floor(value));
        bits[i] = static_cast<std::uint16_t>(whole);
    }
    bits[12345] = t.least;
    bits[30001] = t.greatest;
    return bits;
}

std::vector<TableCase> tableCases()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"rising", [](double e) { return static_cast<float>(e * 0.5 + 3); }, true},
        {"falling", [](double e) { return static_cast<float>(-2 * e); }, true},
        {"flat_then_rising", [](double e) { return e < 0 ? 0.0f : static_cast<float>(e); }, true},
        {"turning", [](double e) { return static_cast<float>(std::fabs(e - 100)); }, false},
        {"nan_between", [nan](double e) { return e == 100 ? nan : static_cast<float>(e); }, false},
    };
}

IntensityScan scanOf(SliceSource& source)
{
    SliceBuffer band;
    EXPECT_TRUE(allocateBand(source.grid(), band));
    IntensityScan scan;
    EXPECT_TRUE(scanSource(source, band, scan));
    return scan;
}

}  // namespace

// The range is the scanned one where the table allows it, and whichever
// pass found the range, the mapped voxels are the oracle's.
TEST(ElementRange, IsTheScannedRangeAndGivesTheOraclesMap)
{
    for (const TypeCase& t : kTypes) {
        for (const TableCase& table : tableCases()) {
            SCOPED_TRACE(std::string(t.name) + " " + table.name);
            const auto value = [&](std::uint16_t bits) { return table.value(t.valueOf(bits)); };
            ElementTableSource source(t.type, kNx, kNy, kNz, elementsOf(t), value);
            SliceBuffer band;
            ASSERT_TRUE(allocateBand(source.grid(), band));
            ElementRange range;
            ASSERT_TRUE(findElementRange(source, band, range));
            EXPECT_EQ(range.found, table.found);
            if (range.found) {
                const IntensityScan scan = scanOf(source);
                EXPECT_EQ(range.minValue, scan.minValue);
                EXPECT_EQ(range.maxValue, scan.maxValue);
            }

            IntensityMap map;
            ASSERT_TRUE(findIntensityMap(source, band, 0.0, 2048.0, map));
            IntensityMapView mapped(source, map);
            FloatVolume oracle;
            ASSERT_TRUE(oracle.resize(kNx, kNy, kNz));
            const std::vector<float> voxels = allVoxels(source);
            std::copy(voxels.begin(), voxels.end(), oracle.voxels());
            rescaleIntensity(oracle, 0.0, 2048.0);
            EXPECT_TRUE(sameBits(allVoxels(mapped), allVoxels(oracle)));
        }
    }
}

TEST(ElementRange, LeavesAVolumeWithoutATableToTheScan)
{
    FloatVolume volume;
    ASSERT_TRUE(volume.resize(4, 4, 2));
    FloatVolumeSource source(volume);
    SliceBuffer band;
    ASSERT_TRUE(allocateBand(source.grid(), band));
    ElementRange range;
    range.found = true;
    ASSERT_TRUE(findElementRange(source, band, range));
    EXPECT_FALSE(range.found);
    EXPECT_EQ(source.reads, 0) << "nothing is read for it";
}

}  // namespace slicegraft
