#ifndef SLICEGRAFT_VOLUME_VOLUME_GRID_H
#define SLICEGRAFT_VOLUME_VOLUME_GRID_H

#include <cstdint>
#include <initializer_list>
#include <limits>

namespace slicegraft {

// The shape of a volume: nx, ny, nz voxels along x (columns), y (rows) and z
// (slices), voxel (x, y, z) at index x + nx*(y + ny*z), and a voxel size in
// millimetres that is set once.
struct VolumeGrid {
    std::int32_t dims[3] = {0, 0, 0};
    double voxelSize[3] = {0.0, 0.0, 0.0};
    bool hasVoxelSize = false;

    std::int64_t sliceVoxels() const { return static_cast<std::int64_t>(dims[0]) * dims[1]; }

    // The sizes widened from single precision, unless a size is set already.
    void setVoxelSize(float x, float y, float z)
    {
        if (hasVoxelSize)
            return;
        voxelSize[0] = x;
        voxelSize[1] = y;
        voxelSize[2] = z;
        hasVoxelSize = true;
    }
};

// Number of elements of a grid with these sizes, or -1 when a size is below 1
// or the product does not fit a signed 32-bit integer. The running product is
// checked after every factor, so it never overflows 64 bits either.
inline std::int64_t gridElementCount(std::initializer_list<std::int64_t> sizes)
{
    constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();
    std::int64_t count = 1;
    for (std::int64_t size : sizes) {
        if (size < 1)
            return -1;
        count *= size;
        if (count > kMaxCount)
            return -1;
    }
    return count;
}

}  // namespace slicegraft

#endif
