#ifndef SLICEGRAFT_GEOMETRY_PLACEMENT_FRAMES_H
#define SLICEGRAFT_GEOMETRY_PLACEMENT_FRAMES_H

#include <array>
#include <cstdint>
#include <vector>

#include "common/vector3.h"
#include "geometry/placement_grids.h"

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

// The reference's grid checked and measured: unit directions and the steps
// between pixel centres.
struct ReferenceFrame {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int32_t fileCount = 0;
    Vector3 rowDirection;        // along a row: the step from column j to j + 1
    Vector3 columnDirection;     // down a column: the step from row i to i + 1
    Vector3 normal;              // rowDirection x columnDirection, unit
    double rowSpacing = 0.0;     // between rows, along columnDirection (PixelSpacing's first value)
    double columnSpacing = 0.0;  // between columns, along rowDirection (its second value)
};

// The most a cosine triple's length may differ from 1: DICOM cosines written
// with three decimals are still within it; the triple is made unit.
constexpr double kUnitCosineTolerance = 1e-3;

// Refuses a grid with no rows, columns or files, a spacing that is not a
// positive finite number, cosines that are not finite unit vectors or not
// perpendicular (kShearTolerance, as for the volume's axes), and a file whose
// position is not finite or whose pixels lie further than
// kLargestCoordinate from the origin; else fills frame.
PlacementStatus describeReference(const ReferenceGrid& grid, ReferenceFrame& frame);

// The world position of pixel (row i, column j) of file s.
Vector3 pixelCentre(const ReferenceGrid& grid, const ReferenceFrame& frame, std::int32_t s, std::int32_t i,
                    std::int32_t j);

// Both grids checked and measured, the volume first: the first refusal, or
// no problem with both frames filled. Every placement starts here.
PlacementStatus describeGrids(const VolumeWorldGrid& volumeGrid, const ReferenceGrid& referenceGrid,
                              VolumeFrame& volume, ReferenceFrame& reference);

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
