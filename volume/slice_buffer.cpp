#include "volume/slice_buffer.h"

VolumeStatus allocateSlice(const VolumeGrid& grid, SliceBuffer& buffer)
{
    const std::int64_t voxels = grid.sliceVoxels();
    if (voxels < 1) return invalidSize(grid.dims[0], grid.dims[1], grid.dims[2]);
    if (buffer.allocate(static_cast<std::size_t>(voxels))) return VolumeStatus();
    return noMemoryForSlice(grid.dims[0], grid.dims[1], voxels * static_cast<std::int64_t>(sizeof(float)));
}
