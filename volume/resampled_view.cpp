/*
 * Answers row requests at new dimensions by looking up, for each target voxel, the nearest source
 * voxel. A successful open comes first, as it builds one index table per axis and the buffer for
 * one source slice, which readRows refills when a request needs another slice. At the source's own
 * dimensions neither is built, and rows, table and elements come straight from the source. Reads
 * change the held slice, so reads of one view must not overlap in time.
 */
#include "volume/resampled_view.h"

#include <new>

#include "volume/volume_grid.h"

namespace slicegraft {

VolumeStatus ResampledView::open(std::int32_t mx, std::int32_t my, std::int32_t mz)
{
    grid_ = VolumeGrid();
    sameDims_ = false;
    // Allocating the slice buffer below discards its contents, so an index kept from an earlier
    // open would stand for voxels that are gone.
    heldSlice_ = -1;
    if (mx < 1 || my < 1 || mz < 1)
        return invalidSize(mx, my, mz);
    if (gridElementCount({mx, my, mz}) < 0)
        return tooManyVoxels(mx, my, mz);

    const VolumeGrid& from = source_.grid();
    if (from.sliceVoxels() < 1 || from.dims[2] < 1)
        return silentFailure(VolumeFailure::NoVolume);
    VolumeGrid target = from;
    target.dims[0] = mx;
    target.dims[1] = my;
    target.dims[2] = mz;
    // Every index table would be the identity.
    sameDims_ = mx == from.dims[0] && my == from.dims[1] && mz == from.dims[2];
    if (!sameDims_) {
        try {
            xs_ = nearestSourceIndices(from.dims[0], mx);
            ys_ = nearestSourceIndices(from.dims[1], my);
            zs_ = nearestSourceIndices(from.dims[2], mz);
        } catch (const std::bad_alloc&) {
            return noMemory("the resampling tables");
        }
        const VolumeStatus status = allocateSlice(from, sourceSlice_);
        if (!status)
            return status;
    }
    grid_ = target;
    return VolumeStatus();
}

VolumeStatus ResampledView::readRows(const RowSpan& rows, float* voxels, std::size_t capacity)
{
    VolumeStatus status = checkRowsRequest(grid_, rows, voxels, capacity);
    if (!status)
        return status;
    if (sameDims_)
        return source_.readRows(rows, voxels, capacity);

    const std::int32_t z = zs_[rows.z];
    if (z != heldSlice_) {
        // Cleared before the read, since a read that fails may have overwritten part of the
        // buffer. The next request then reads the slice again instead of using it.
        heldSlice_ = -1;
        status = source_.readSlice(z, sourceSlice_.data(), sourceSlice_.size());
        if (!status)
            return status;
        heldSlice_ = z;
    }
    const std::int32_t nx = source_.grid().dims[0];
    const std::int32_t mx = grid_.dims[0];
    float* target = voxels;
    for (std::int32_t j = rows.firstRow; j < rows.firstRow + rows.rowCount; ++j) {
        const float* sourceRow = sourceSlice_.data() + static_cast<std::size_t>(nx) * ys_[j];
        for (std::int32_t i = 0; i < mx; ++i)
            *target++ = sourceRow[xs_[i]];
    }
    return VolumeStatus();
}

// Leaves values untouched at other dimensions, in step with elementValueCount, which then reports
// no entries.
void ResampledView::fillElementValues(float* values) const
{
    if (sameDims_)
        source_.fillElementValues(values);
}

VolumeStatus ResampledView::readElementRows(const RowSpan& rows, void* elements, std::size_t capacity)
{
    return sameDims_ ? source_.readElementRows(rows, elements, capacity)
                     : SliceSource::readElementRows(rows, elements, capacity);
}

namespace {

constexpr double kRoundingHalf = 0.5;

}  // namespace

std::vector<std::int32_t> nearestSourceIndices(std::int32_t sourceSize, std::int32_t targetSize)
{
    const double step = static_cast<double>(sourceSize) / static_cast<double>(targetSize);
    const std::int32_t last = sourceSize - 1;
    std::vector<std::int32_t> indices(targetSize);
    for (std::int32_t i = 0; i < targetSize; ++i) {
        // From 4 voxels to 8 the step is 0.5 and the indices are 0 1 1 2 2 3 3 3. The last target
        // gives 7 * 0.5 + 0.5 = 4, one past the end, which is why the next line caps it.
        const auto index = static_cast<std::int32_t>(static_cast<double>(i) * step + kRoundingHalf);
        indices[i] = index >= last ? last : index;
    }
    return indices;
}

}  // namespace slicegraft
