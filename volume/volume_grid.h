#ifndef SLICEGRAFT_VOLUME_VOLUME_GRID_H
#define SLICEGRAFT_VOLUME_VOLUME_GRID_H

#include <cstdint>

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

}  // namespace slicegraft

#endif
