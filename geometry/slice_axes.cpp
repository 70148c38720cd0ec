/*
 * Matches the output's columns, rows and slices to the volume's three axes and turns pixel indices
 * into voxel indices. closestSliceAxes makes the assignment from direction cosines; voxelOfPixel
 * and viewOrderOf then both read it, so they agree on axes and reversals.
 */
#include "geometry/slice_axes.h"

#include <cmath>

namespace slicegraft {

namespace {

constexpr int kAxes = 3;

// On an axis of 6 voxels, reversed k = 0 gives 5 and k = 5 gives 0.
std::int32_t along(const AxisMap& map, const std::int32_t dims[3], std::int32_t k)
{
    return map.reversed ? dims[map.volumeAxis] - 1 - k : k;
}

AxisMap mapOnto(const Vector3 axes[3], int volumeAxis, const Vector3& direction)
{
    AxisMap map;
    map.volumeAxis = volumeAxis;
    // A cosine of exactly zero leaves the axis unreversed.
    map.reversed = dot(axes[volumeAxis], direction) < 0.0;
    return map;
}

}  // namespace

VoxelIndex voxelOfPixel(const SliceAxes& axes, const std::int32_t dims[3], std::int32_t s, std::int32_t i,
                        std::int32_t j)
{
    VoxelIndex voxel;
    voxel.index[axes.column.volumeAxis] = along(axes.column, dims, j);
    voxel.index[axes.row.volumeAxis] = along(axes.row, dims, i);
    voxel.index[axes.slice.volumeAxis] = along(axes.slice, dims, s);
    return voxel;
}

SliceAxes closestSliceAxes(const Vector3 axes[3], const Vector3& rowDirection, const Vector3& columnDirection,
                           const Vector3& sliceDirection)
{
    int sliceAxis = 0;
    for (int k = 1; k < kAxes; ++k)
        if (std::fabs(dot(axes[k], sliceDirection)) > std::fabs(dot(axes[sliceAxis], sliceDirection)))
            sliceAxis = k;
    // The two remaining axes in ascending order: slice axis 0 leaves 1 and 2, 1 leaves 0 and 2, 2
    // leaves 0 and 1.
    const int first = sliceAxis == 0 ? 1 : 0;
    const int second = sliceAxis == 2 ? 1 : 2;

    // Scoring both pairings whole keeps the axes distinct; picking each separately could give rows
    // and columns the same one.
    const double inOrder = std::fabs(dot(axes[first], rowDirection)) + std::fabs(dot(axes[second], columnDirection));
    const double swapped = std::fabs(dot(axes[second], rowDirection)) + std::fabs(dot(axes[first], columnDirection));
    const bool keepOrder = inOrder >= swapped;

    SliceAxes result;
    result.column = mapOnto(axes, keepOrder ? first : second, rowDirection);
    result.row = mapOnto(axes, keepOrder ? second : first, columnDirection);
    result.slice = mapOnto(axes, sliceAxis, sliceDirection);
    return result;
}

AxisOrder viewOrderOf(const SliceAxes& axes)
{
    AxisOrder order;
    order.axes[0] = {axes.column.volumeAxis, axes.column.reversed};
    order.axes[1] = {axes.row.volumeAxis, axes.row.reversed};
    order.axes[2] = {axes.slice.volumeAxis, axes.slice.reversed};
    return order;
}

}  // namespace slicegraft
