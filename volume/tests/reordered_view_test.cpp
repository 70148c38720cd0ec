// The axis-reordering view: for each of the 48 orders of three axes (6
// permutations, each axis forward or reversed), its voxels and elements are
// the source's at the permuted index, bit for bit; it reads each source slice
// once when its slices are the source's, and holds the whole source only
// when they are not.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "volume/reordered_view.h"
#include "volume/slice_buffer.h"
#include "volume/tests/float_volume.h"
#include "volume/tests/test_sources.h"

namespace slicegraft {

namespace {

std::vector<AxisOrder> everyOrder()
{
    const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    std::vector<AxisOrder> orders;
    for (const auto& permutation : permutations) {
        for (int flips = 0; flips < 8; ++flips) {
            AxisOrder order;
            for (int k = 0; k < 3; ++k)
                order.axes[k] = {permutation[k], (flips >> k & 1) != 0};
            orders.push_back(order);
        }
    }
    return orders;
}

std::string nameOf(const AxisOrder& order)
{
    std::string name;
    for (const ViewAxis& axis : order.axes)
        name += std::string(axis.reversed ? "-" : "+") + "ijk"[axis.sourceAxis];
    return name;
}

// The source index of view voxel (x, y, z), written out as the view's
// contract says it.
std::int32_t sourceIndex(const AxisOrder& order, const std::int32_t dims[3], std::int32_t x, std::int32_t y,
                         std::int32_t z)
{
    const std::int32_t view[3] = {x, y, z};
    std::int32_t index[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const ViewAxis& axis = order.axes[k];
        index[axis.sourceAxis] = axis.reversed ? dims[axis.sourceAxis] - 1 - view[k] : view[k];
    }
    return index[0] + dims[0] * (index[1] + dims[1] * index[2]);
}

template <typename Value>
std::vector<Value> reordered(const AxisOrder& order, const std::int32_t dims[3], const std::vector<Value>& values)
{
    std::int32_t view[3];
    for (int k = 0; k < 3; ++k)
        view[k] = dims[order.axes[k].sourceAxis];
    std::vector<Value> result;
    for (std::int32_t z = 0; z < view[2]; ++z)
        for (std::int32_t y = 0; y < view[1]; ++y)
            for (std::int32_t x = 0; x < view[0]; ++x)
                result.push_back(values[sourceIndex(order, dims, x, y, z)]);
    return result;
}

FloatVolume randomVolume(std::int32_t nx, std::int32_t ny, std::int32_t nz, unsigned seed)
{
    FloatVolume volume;
    EXPECT_TRUE(volume.resize(nx, ny, nz));
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-500.0f, 3000.0f);
    for (std::int32_t i = 0; i < volume.voxelCount(); ++i)
        volume.voxels()[i] = value(random);
    return volume;
}

// Every element of a view, read a band of rows at a time.
std::vector<std::uint16_t> allElements(SliceSource& source)
{
    const VolumeGrid& grid = source.grid();
    std::vector<std::uint16_t> elements;
    std::vector<std::uint16_t> band(static_cast<std::size_t>(grid.dims[0]) * rowsPerBand(grid));
    for (std::int32_t z = 0; z < grid.dims[2]; ++z) {
        const VolumeStatus status = forEachBand(grid, z, [&](const RowSpan& rows) {
            const VolumeStatus read = source.readElementRows(rows, band.data(), band.size() * 2);
            elements.insert(elements.end(), band.begin(), band.begin() + rows.rowCount * grid.dims[0]);
            return read;
        });
        EXPECT_TRUE(status) << status.reason();
    }
    return elements;
}

}  // namespace

TEST(ReorderedView, EveryOrderGivesTheSourcesVoxelsAtThePermutedIndex)
{
    const FloatVolume volume = randomVolume(5, 4, 3, 11);
    const std::vector<float> values = allVoxels(volume);
    for (const AxisOrder& order : everyOrder()) {
        SCOPED_TRACE(nameOf(order));
        FloatVolumeSource source(volume);
        ReorderedView view(source, order);
        ASSERT_TRUE(view.open());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(view.grid().dims[k], volume.dims()[order.axes[k].sourceAxis]);
        EXPECT_EQ(view.holdsWholeSource(), order.axes[2].sourceAxis != 2);
        EXPECT_TRUE(sameBits(allVoxels(view), reordered(order, volume.dims(), values)));
    }
}

// Small, and with slices of several bands.
TEST(ReorderedView, EveryOrderGivesTheSourcesElementsAndItsTable)
{
    const std::int32_t sizes[2][3] = {{4, 3, 5}, {300, 70, 2}};
    for (const auto& dims : sizes) {
        const std::size_t count = static_cast<std::size_t>(dims[0]) * dims[1] * dims[2];
        std::vector<std::uint16_t> bits(count);
        for (std::size_t i = 0; i < bits.size(); ++i)
            bits[i] = static_cast<std::uint16_t>(i * 977 % 65536);
        const auto value = [](std::uint16_t e) { return static_cast<float>(static_cast<std::int16_t>(e)) * 0.5f; };
        std::vector<float> voxels;
        for (std::uint16_t e : bits)
            voxels.push_back(value(e));
        for (const AxisOrder& order : everyOrder()) {
            SCOPED_TRACE(std::to_string(dims[0]) + " " + nameOf(order));
            ElementTableSource source(NiftiElementType::kInt16, dims[0], dims[1], dims[2], bits, value);
            ReorderedView view(source, order);
            ASSERT_TRUE(view.open());
            EXPECT_EQ(view.elementValueCount(), 65536);
            EXPECT_EQ(allElements(view), reordered(order, dims, bits));
            EXPECT_TRUE(sameBits(allVoxels(view), reordered(order, dims, voxels)));
        }
    }
}

// Slices of 700 x 50 take several bands; rows reversed, as dcm2niix stores
// them against the reference, and both axes of the slice swapped.
TEST(ReorderedView, RowsOfSeveralBandsComeFromTheirSourceRows)
{
    const FloatVolume volume = randomVolume(700, 50, 3, 12);
    const std::vector<float> values = allVoxels(volume);
    AxisOrder rowsReversed;
    rowsReversed.axes[1].reversed = true;
    AxisOrder transposed;
    transposed.axes[0] = {1, true};
    transposed.axes[1] = {0, false};
    for (const AxisOrder& order : {rowsReversed, transposed}) {
        FloatVolumeSource source(volume);
        ReorderedView view(source, order);
        ASSERT_TRUE(view.open());
        EXPECT_TRUE(sameBits(allVoxels(view), reordered(order, volume.dims(), values))) << nameOf(order);
    }
}

// Slices in order: each source slice read once (one band each here), in
// either direction; across the source's slices the whole source is read once.
TEST(ReorderedView, ReadsEachSourceSliceOnce)
{
    const FloatVolume volume = randomVolume(6, 5, 4, 13);
    AxisOrder reversedSlices;
    reversedSlices.axes[2].reversed = true;
    AxisOrder sagittal;
    sagittal.axes[0] = {1, false};
    sagittal.axes[1] = {2, true};
    sagittal.axes[2] = {0, false};
    for (const AxisOrder& order : {reversedSlices, sagittal}) {
        FloatVolumeSource source(volume);
        ReorderedView view(source, order);
        ASSERT_TRUE(view.open());
        allVoxels(view);
        EXPECT_EQ(source.reads, 4) << nameOf(order);
    }
}

TEST(ReorderedView, RefusesAnOrderThatIsNotAPermutationAndPassesOnFailures)
{
    const FloatVolume volume = randomVolume(3, 3, 3, 14);
    FloatVolumeSource source(volume);
    AxisOrder twice;
    twice.axes[1] = {0, false};
    ReorderedView bad(source, twice);
    EXPECT_EQ(bad.open().kind(), VolumeFailure::BadRequest);

    AxisOrder order;
    order.axes[0].reversed = true;
    ReorderedView view(source, order);
    ASSERT_TRUE(view.open());
    std::vector<float> slice(9);
    EXPECT_TRUE(view.readSlice(0, slice.data(), slice.size()));
    source.failAtRead = source.reads;
    EXPECT_EQ(view.readSlice(1, slice.data(), slice.size()).kind(), VolumeFailure::Changed);
    EXPECT_EQ(view.readSlice(3, slice.data(), slice.size()).kind(), VolumeFailure::BadRequest);
    EXPECT_EQ(view.readSlice(0, slice.data(), 8).kind(), VolumeFailure::BadRequest);
}

}  // namespace slicegraft
