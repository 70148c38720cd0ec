/*
 * Serves the reference-shaped grid row by row, copying voxels from a store of source slices or
 * writing the outside value. open() must succeed first: it decides how much of the source to hold
 * and sets the grid that readRows checks requests against. readRows then has the needed slices
 * held and looks up each pixel through the plan.
 */
#include "geometry/world_resampled_view.h"

#include <algorithm>

namespace slicegraft {

namespace {

constexpr int kThirdAxis = 2;

}  // namespace

VolumeStatus WorldResampledView::open()
{
    // Cleared first, so a failed open() does not keep sizes from an earlier one.
    grid_ = VolumeGrid();
    if (!plan_.status.ok())
        return badSliceRequest("the resampling was refused: " + plan_.status.reason());
    // One slice is enough only if the third voxel index depends on the file alone; otherwise the
    // pixels of one file can come from several slices.
    wholeSource_ = !(plan_.parallel && plan_.fileAxis == kThirdAxis);
    const VolumeStatus status = held_.allocate(wholeSource_ ? source_.grid().dims[kThirdAxis] : 1);
    if (!status)
        return status;
    grid_.dims[0] = plan_.columns;
    grid_.dims[1] = plan_.rows;
    grid_.dims[2] = plan_.fileCount;
    return VolumeStatus();
}

VolumeStatus WorldResampledView::readRows(const RowSpan& rows, float* voxels, std::size_t capacity)
{
    VolumeStatus status = checkRowsRequest(grid_, rows, voxels, capacity);
    if (!status)
        return status;
    const std::size_t count = static_cast<std::size_t>(rows.rowCount) * grid_.dims[0];
    // A file beyond the volume has no source slice to hold, so its rows are filled without reading
    // the source. wholeSource_ is tested first because fileIndex is empty for a plan that is not
    // parallel.
    if (!wholeSource_ && plan_.fileIndex[rows.z] == kOutsideVolume) {
        std::fill_n(voxels, count, outside_);
        return status;
    }
    status = held_.hold(wholeSource_ ? 0 : plan_.fileIndex[rows.z]);
    if (!status)
        return status;
    float* target = voxels;
    for (std::int32_t i = rows.firstRow; i < rows.firstRow + rows.rowCount; ++i) {
        for (std::int32_t j = 0; j < grid_.dims[0]; ++j) {
            const ResampledVoxel pixel = resampledVoxel(plan_, rows.z, i, j);
            // The index counts only when inside is true, so the store is not asked for an outside
            // pixel.
            const VoxelIndex& v = pixel.voxel;
            *target++ = pixel.inside ? held_.voxelAt(held_.entry(v.index[0], v.index[1], v.index[2])) : outside_;
        }
    }
    return status;
}

}  // namespace slicegraft
