/*
 * Keeps a run of consecutive slices in memory as 8-bit elements, 16-bit elements or floats.
 * allocate picks the form from the size of the source's value table and sets how many slices a run
 * has; hold then fills the chosen buffer band by band. first_ stays -1 until a whole run has
 * arrived, so a failed read leaves no slice marked as held.
 */
#include "volume/held_voxels.h"

#include "volume/slice_buffer.h"
#include "volume/volume_grid.h"

namespace slicegraft {

namespace {

constexpr int kByteTable = 256;
constexpr int kWordTable = 65536;

}  // namespace

VolumeStatus HeldVoxels::allocate(std::int32_t sliceCount)
{
    first_ = -1;
    const VolumeGrid& grid = source_.grid();
    const std::int64_t count = gridElementCount({grid.dims[0], grid.dims[1], sliceCount});
    // Tested before count, which is -1 for a size below 1 as well as for too many voxels.
    if (sliceCount < 1 || sliceCount > grid.dims[2])
        return invalidSize(grid.dims[0], grid.dims[1], sliceCount);
    if (count < 0)
        return tooManyVoxels(grid.dims[0], grid.dims[1], sliceCount);
    const int entries = source_.elementValueCount();
    width_ = entries == kByteTable ? 1 : (entries == kWordTable ? 2 : 0);
    const auto voxels = static_cast<std::size_t>(count);
    bool allocated = false;
    if (width_ == 1)
        allocated = elements8_.allocate(voxels) && table_.allocate(kByteTable);
    if (width_ == 2)
        allocated = elements16_.allocate(voxels) && table_.allocate(kWordTable);
    if (width_ == 0)
        allocated = voxels_.allocate(voxels);
    if (!allocated)
        return noMemoryForRows(grid.dims[0], static_cast<std::int64_t>(grid.dims[1]) * sliceCount,
                               count * (width_ == 0 ? static_cast<std::int64_t>(sizeof(float)) : width_));
    if (width_ != 0)
        source_.fillElementValues(table_.data());
    count_ = sliceCount;
    return VolumeStatus();
}

VolumeStatus HeldVoxels::hold(std::int32_t first)
{
    if (first == first_)
        return VolumeStatus();
    first_ = -1;
    const VolumeGrid& grid = source_.grid();
    // count_ is 0 until an allocate has succeeded. Subtracting keeps the bound from overflowing:
    // with 10 slices and 4 held, first may be 0 to 6.
    if (count_ < 1 || first < 0 || first > grid.dims[2] - count_)
        return badSliceRequest("slices outside the volume asked to be held");
    const auto sliceVoxels = static_cast<std::size_t>(grid.sliceVoxels());
    for (std::int32_t k = 0; k < count_; ++k) {
        const std::int32_t z = first + k;
        const std::size_t start = sliceVoxels * k;
        const VolumeStatus status = forEachBand(grid, z, [&](const RowSpan& rows) {
            // With 3 rows of 4 voxels a slice, row 2 of the second slice starts at 12 + 2 * 4 =
            // 20.
            const std::size_t at = start + static_cast<std::size_t>(rows.firstRow) * grid.dims[0];
            if (width_ == 1)
                return source_.readElementRows(rows, elements8_.data() + at, elements8_.size() - at);
            // The room left is passed in bytes, two for each element.
            if (width_ == 2)
                return source_.readElementRows(rows, elements16_.data() + at, (elements16_.size() - at) * 2);
            return source_.readRows(rows, voxels_.data() + at, voxels_.size() - at);
        });
        if (!status)
            return status;
    }
    first_ = first;
    return VolumeStatus();
}

}  // namespace slicegraft
