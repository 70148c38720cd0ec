/*
 * Sizes a float buffer for a whole slice or for one band, both through allocateRows, which turns a
 * row count into voxels and a failure into a status.
 */
#include "volume/slice_buffer.h"

namespace slicegraft {

namespace {

VolumeStatus allocateRows(const VolumeGrid& grid, std::int32_t rows, SliceBuffer& buffer)
{
    // Widened before multiplying, so that two 32-bit sizes cannot overflow the product.
    const std::int64_t voxels = static_cast<std::int64_t>(grid.dims[0]) * rows;
    if (grid.dims[0] < 1 || rows < 1)
        return invalidSize(grid.dims[0], grid.dims[1], grid.dims[2]);
    if (buffer.allocate(static_cast<std::size_t>(voxels)))
        return VolumeStatus();
    return noMemoryForRows(grid.dims[0], rows, voxels * static_cast<std::int64_t>(sizeof(float)));
}

}  // namespace

VolumeStatus allocateSlice(const VolumeGrid& grid, SliceBuffer& buffer)
{
    return allocateRows(grid, grid.dims[1], buffer);
}

VolumeStatus allocateBand(const VolumeGrid& grid, SliceBuffer& buffer)
{
    return allocateRows(grid, rowsPerBand(grid), buffer);
}

}  // namespace slicegraft
