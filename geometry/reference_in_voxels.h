#ifndef SLICEGRAFT_GEOMETRY_REFERENCE_IN_VOXELS_H
#define SLICEGRAFT_GEOMETRY_REFERENCE_IN_VOXELS_H

#include <cstdint>
#include <vector>

#include "geometry/placement_frames.h"
#include "geometry/placement_status.h"

namespace slicegraft {

// The reference's pixel centres in the volume's index coordinates: pixel
// (row i, column j) of file s lies at fileOrigins[s] + j * columnStep + i * rowStep.
// Each file keeps its own position, so unequal spacing between files stays.
struct ReferenceInVoxels {
    std::vector<VoxelCoordinates> fileOrigins;
    VoxelCoordinates columnStep = {0.0, 0.0, 0.0};  // from column j to j + 1
    VoxelCoordinates rowStep = {0.0, 0.0, 0.0};     // from row i to i + 1

    VoxelCoordinates at(std::int32_t s, std::int32_t i, std::int32_t j) const
    {
        VoxelCoordinates q;
        for (int k = 0; k < 3; ++k)
            q[k] = fileOrigins[s][k] + j * columnStep[k] + i * rowStep[k];
        return q;
    }
};

// kOutOfMemory when the file origins cannot be held; nothing else fails.
PlacementStatus referenceInVoxels(const VolumeFrame& volume, const ReferenceGrid& grid, const ReferenceFrame& reference,
                                  ReferenceInVoxels& result);

}  // namespace slicegraft

#endif
