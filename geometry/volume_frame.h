#ifndef SLICEGRAFT_GEOMETRY_VOLUME_FRAME_H
#define SLICEGRAFT_GEOMETRY_VOLUME_FRAME_H

#include <array>
#include <cstdint>

#include "common/vector3.h"
#include "geometry/placement_grids.h"
#include "geometry/placement_status.h"

namespace slicegraft {

// A position in the volume's index space: (a, b, c) continuous, voxel
// centres at whole numbers.
using VoxelCoordinates = std::array<double, 3>;

// The volume's grid checked and measured: each axis as a unit direction and a
// step in mm, and the inverse of the affine's 3x3 part for the way back from
// the world.
struct VolumeFrame {
    std::int32_t dims[3] = {0, 0, 0};
    NiftiAffine lps;
    Vector3 axis[3];
    double step[3] = {0.0, 0.0, 0.0};
    double inverse[3][3] = {};
};

// Refuses a size below 1, an affine that checkNiftiAffine refuses (not
// finite, singular, sheared), one that places a voxel of the grid further
// than kLargestCoordinate from the origin, and one whose inverse is not
// finite; else fills frame.
PlacementStatus describeVolume(const VolumeWorldGrid& grid, VolumeFrame& frame);

// The world position of voxel index (a, b, c), whole or not.
Vector3 worldOfVoxel(const NiftiAffine& lps, const VoxelCoordinates& index);
// The index coordinates of a world position, and of a world displacement.
VoxelCoordinates voxelOfWorld(const VolumeFrame& frame, const Vector3& world);
VoxelCoordinates voxelDisplacement(const VolumeFrame& frame, const Vector3& displacement);

inline double worldComponent(const Vector3& v, int k)
{
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

}  // namespace slicegraft

#endif
