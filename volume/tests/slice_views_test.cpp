// The views over a source: the intensity map and the nearest-neighbour
// resample give, slice by slice, the voxels of the whole-volume oracle
// (rescaleIntensity, resample) bit for bit, in either order of the two.

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixels/intensity_map_view.h"
#include "volume/resampled_view.h"
#include "volume/slice_buffer.h"
#include "volume/tests/float_volume.h"
#include "volume/tests/intensity_map_search.h"
#include "volume/tests/test_sources.h"

namespace slicegraft {

namespace {

// The 512s worked out by hand in MapsTheWorkedExample follow from these two bounds and change with
// them.
constexpr double kLow = 0.0;
constexpr double kHigh = 2048.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The values must number exactly nx * ny * nz, as the copy checks nothing: more would be written
// past the end of the volume. EXPECT is used because ASSERT cannot return from a function that
// gives back a value.
FloatVolume volumeOf(std::int32_t nx, std::int32_t ny, std::int32_t nz, const std::vector<float>& values)
{
    FloatVolume volume;
    EXPECT_TRUE(volume.resize(nx, ny, nz));
    std::copy(values.begin(), values.end(), volume.voxels());
    return volume;
}

// Gives the oracle a volume of its own, since rescaling and resampling work in place and the
// source under test still needs the original voxels.
FloatVolume copyOf(const FloatVolume& volume)
{
    FloatVolume copy;
    EXPECT_TRUE(copy.copyFrom(volume));
    return copy;
}

// The map found by the first pass over the source.
IntensityMap mapOf(SliceSource& source)
{
    SliceBuffer band;
    EXPECT_TRUE(allocateBand(source.grid(), band));
    IntensityMap map;
    // A failed search is only recorded as a test failure and the map is returned regardless, so
    // callers must pass a source with at least one finite voxel. The pass also raises the read
    // count of the source.
    const VolumeStatus found = findIntensityMap(source, band, kLow, kHigh, map);
    EXPECT_TRUE(found) << found.reason();
    return map;
}

struct MapCase {
    const char* name;
    FloatVolume volume;
};

// Random values with NaN and infinities where the case puts them.
FloatVolume randomVolume(std::int32_t nx, std::int32_t ny, std::int32_t nz, unsigned seed, int nonFiniteEvery)
{
    // The seed makes a run repeatable, but normal_distribution may give other numbers with another
    // standard library. The tests allow for that by computing what they expect from the same
    // volume.
    std::mt19937 random(seed);
    std::normal_distribution<float> value(100.0f, 400.0f);
    std::vector<float> values(static_cast<std::size_t>(nx) * ny * nz);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A number is drawn even for a voxel that is replaced below, so the other voxels stay the
        // same with or without replacements.
        values[i] = value(random);
        // With nonFiniteEvery 37 the voxels hit are 7 (NaN), 44 (-infinity), 81 (+infinity), 118
        // (NaN) and so on. Zero turns this off, and the first test keeps it from being a divisor.
        if (nonFiniteEvery > 0 && i % nonFiniteEvery == 7)
            values[i] = (i / nonFiniteEvery) % 3 == 0 ? kNaN : (i % 2 ? kInfinity : -kInfinity);
    }
    return volumeOf(nx, ny, nz, values);
}

std::vector<MapCase> mapCases()
{
    std::vector<MapCase> cases;
    cases.push_back({"worked_minus_one_zero_three", volumeOf(3, 1, 1, {-1, 0, 3})});
    // The span is 4000, so the scale is about 0.512 and 0 lands near 512, as in the case above,
    // but with a scale that a float cannot hold exactly.
    cases.push_back({"worked_thousands", volumeOf(1, 1, 3, {-1000, 0, 3000})});
    cases.push_back({"random_over_bands", randomVolume(700, 50, 3, 1, 0)});
    cases.push_back({"random_with_nan_and_infinities", randomVolume(130, 170, 4, 2, 1013)});
    cases.push_back({"nan_in_the_first_voxel_only", volumeOf(2, 2, 2, {kNaN, 5, 1, 9, 2, 7, 3, 4})});
    // The minimum equals the maximum, so a scale of 2048 / (maximum - minimum) would divide by
    // zero. The next case comes to the same once its infinities are left out.
    cases.push_back({"constant", volumeOf(5, 4, 3, std::vector<float>(60, 7.5f))});
    cases.push_back({"constant_beside_infinities", volumeOf(2, 2, 1, {7, kInfinity, -kInfinity, 7})});
    // The span of 6e38 is beyond the largest float, about 3.4e38, so it overflows if it is
    // computed in float.
    cases.push_back({"huge_span", volumeOf(2, 1, 2, {-3e38f, 3e38f, 1, 2})});
    return cases;
}

}  // namespace

TEST(IntensityMapView, GivesTheOraclesRescaledVoxels)
{
    for (const MapCase& c : mapCases()) {
        FloatVolumeSource source(c.volume);
        IntensityMapView mapped(source, mapOf(source));
        FloatVolume expected = copyOf(c.volume);
        rescaleIntensity(expected, kLow, kHigh);
        EXPECT_TRUE(sameBits(allVoxels(mapped), allVoxels(expected))) << c.name;
    }
}

// -1, 0, 3: scale 2048 / 4 = 512, offset 0 - (-1 * 512) = 512.
TEST(IntensityMapView, MapsTheWorkedExample)
{
    const FloatVolume volume = volumeOf(1, 3, 1, {-1, 0, 3});
    FloatVolumeSource source(volume);
    const IntensityMap map = mapOf(source);
    EXPECT_TRUE(map.mapped());
    EXPECT_EQ(map.scale(), 512.0f);
    EXPECT_EQ(map.offset(), 512.0f);
    IntensityMapView mapped(source, map);
    // -1 * 512 + 512 = 0, 0 * 512 + 512 = 512 and 3 * 512 + 512 = 2048. A float holds each of
    // these exactly, so plain equality will do.
    EXPECT_EQ(allVoxels(mapped), (std::vector<float>{0, 512, 2048}));
}

TEST(IntensityMapView, RefusesAVolumeWithoutAFiniteVoxel)
{
    const FloatVolume volume = volumeOf(3, 1, 1, {kNaN, kInfinity, -kInfinity});
    FloatVolumeSource source(volume);
    SliceBuffer band;
    // The search is called directly because mapOf would record the refusal expected here as a test
    // failure.
    ASSERT_TRUE(allocateBand(source.grid(), band));
    IntensityMap map;
    const VolumeStatus status = findIntensityMap(source, band, kLow, kHigh, map);
    EXPECT_EQ(status.kind(), VolumeFailure::NoFiniteVoxel);
    EXPECT_EQ(status.reason(), "no voxel holds a finite value (all are NaN or infinite)");
}

TEST(IntensityMapView, PassesOnTheSourcesFailure)
{
    const FloatVolume volume = randomVolume(8, 8, 4, 3, 0);
    FloatVolumeSource source(volume);
    IntensityMapView mapped(source, mapOf(source));
    // Finding the map has already used up reads, so the failure is set relative to the present
    // count: the next two reads succeed and the third fails. Set before the map was found, it
    // would strike at another read.
    source.failAtRead = source.reads + 2;
    std::vector<float> slice(64);
    EXPECT_TRUE(mapped.readSlice(0, slice.data(), slice.size()));
    EXPECT_TRUE(mapped.readSlice(1, slice.data(), slice.size()));
    EXPECT_EQ(mapped.readSlice(2, slice.data(), slice.size()).kind(), VolumeFailure::Changed);
}

namespace {

// Sizes before and after resampling, in the order columns, rows, slices.
struct ResampleCase {
    std::int32_t from[3];
    std::int32_t to[3];
};

// Up and down along each axis, all at once, and to the same size.
const ResampleCase kResamples[] = {
    {{4, 1, 1}, {8, 1, 1}},        {{1, 8, 1}, {1, 4, 1}}, {{1, 1, 3}, {1, 1, 2}}, {{2, 1, 1}, {5, 1, 1}},
    {{1, 10, 1}, {1, 3, 1}},       {{1, 1, 1}, {1, 1, 3}}, {{4, 3, 2}, {2, 5, 3}}, {{64, 48, 7}, {100, 30, 11}},
    {{700, 50, 3}, {512, 512, 2}}, {{6, 5, 4}, {6, 5, 4}},
};

}  // namespace

TEST(ResampledView, GivesTheOraclesResampledVoxels)
{
    for (const ResampleCase& c : kResamples) {
        SCOPED_TRACE(std::to_string(c.from[0]) + "x" + std::to_string(c.from[1]) + "x" + std::to_string(c.from[2]) +
                     " to " + std::to_string(c.to[0]) + "x" + std::to_string(c.to[1]) + "x" + std::to_string(c.to[2]));
        const FloatVolume volume = randomVolume(c.from[0], c.from[1], c.from[2], 4, 0);
        FloatVolumeSource source(volume);
        ResampledView resampled(source);
        // The view takes its target size here, so this comes before its grid or voxels are asked
        // for.
        ASSERT_TRUE(resampled.open(c.to[0], c.to[1], c.to[2]));
        FloatVolume expected = copyOf(volume);
        ASSERT_TRUE(expected.resample(c.to[0], c.to[1], c.to[2]));
        EXPECT_EQ(resampled.grid().dims[0], c.to[0]);
        EXPECT_EQ(resampled.grid().dims[2], c.to[2]);
        EXPECT_TRUE(sameBits(allVoxels(resampled), allVoxels(expected)));
    }
}

// The driver resamples the mapped volume; the oracle mapped, then resampled.
TEST(ResampledView, OverTheMapGivesTheRescaledThenResampledVoxels)
{
    for (const ResampleCase& c : kResamples) {
        // With every 37th voxel replaced, starting at 7, even the smallest sizes keep a finite
        // voxel, which mapOf needs: 1x10x1 loses only voxel 7.
        const FloatVolume volume = randomVolume(c.from[0], c.from[1], c.from[2], 5, 37);
        FloatVolumeSource source(volume);
        IntensityMapView mapped(source, mapOf(source));
        ResampledView resampled(mapped);
        ASSERT_TRUE(resampled.open(c.to[0], c.to[1], c.to[2]));
        FloatVolume expected = copyOf(volume);
        // Rescaling has to come first. Going from 8 rows to 4 drops voxels, and if an extreme were
        // among them, a map found afterwards would have another scale.
        rescaleIntensity(expected, kLow, kHigh);
        ASSERT_TRUE(expected.resample(c.to[0], c.to[1], c.to[2]));
        EXPECT_TRUE(sameBits(allVoxels(resampled), allVoxels(expected))) << c.to[0] << " " << c.to[1] << " " << c.to[2];
    }
}

// Each source slice is read once while the slices that come from it are
// asked in order; to the source's own size the rows are the source's.
TEST(ResampledView, ReadsEachSourceSliceOnceInOrder)
{
    const FloatVolume volume = randomVolume(4, 4, 2, 6, 0);
    FloatVolumeSource source(volume);
    ResampledView resampled(source);
    // Six slices come from two, so a view that did not hold on to the slice it last read would
    // read six times instead of two.
    ASSERT_TRUE(resampled.open(8, 8, 6));
    allVoxels(resampled);
    EXPECT_EQ(source.reads, 2);

    // This view reads the same source again and adds to its count, so the count is checked before
    // it.
    ResampledView same(source);
    ASSERT_TRUE(same.open(4, 4, 2));
    EXPECT_TRUE(sameBits(allVoxels(same), allVoxels(volume)));
}

TEST(ResampledView, KeepsTheVoxelSizeAndRefusesSizesItCannotTake)
{
    FloatVolume volume = volumeOf(2, 1, 1, {1, 2});
    // The size is set before the source is made, so that the source's grid can carry it.
    volume.setVoxelSize(0.5f, 0.75f, 2.0f);
    FloatVolumeSource source(volume);
    ResampledView resampled(source);
    ASSERT_TRUE(resampled.open(3, 3, 3));
    EXPECT_TRUE(resampled.grid().hasVoxelSize);
    // The voxel size stays as it was although the grid grew from 2x1x1 to 3x3x3. 0.75 is exact in
    // float and in double, so the two compare equal.
    EXPECT_EQ(resampled.grid().voxelSize[1], 0.75);

    // The view is open at 3x3x3 when the first refusal comes. A refused open must also withdraw
    // that earlier size, which the read at the end of each round checks.
    for (const ResampleRefusal& c : kResampleRefusals) {
        const VolumeStatus status = resampled.open(c.size[0], c.size[1], c.size[2]);
        EXPECT_EQ(status.kind(), c.failure) << c.reason;
        EXPECT_EQ(status.reason(), c.reason);
        float voxel = 0;
        EXPECT_FALSE(resampled.readRows({0, 0, 1}, &voxel, 1)) << "a refused view gives nothing";
    }
}

}  // namespace slicegraft
