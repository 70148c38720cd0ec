#ifndef SLICEGRAFT_GEOMETRY_OWN_GRID_PLACEMENT_H
#define SLICEGRAFT_GEOMETRY_OWN_GRID_PLACEMENT_H

#include <cstdint>

#include "common/vector3.h"
#include "geometry/placement_grids.h"
#include "geometry/slice_axes.h"

namespace slicegraft {

// Output slices on the volume's own grid, looking as much like the
// reference's slices as the volume's axes allow, without resampling.
//
// The slice axis is the volume axis closest to the reference's normal
// (row cosines x column cosines); the column and row axes are the other two,
// in the order and with the signs closest to the reference's row and column
// directions (closestSliceAxes). Slice 0 is the one lowest along the
// reference's normal. Every value below is the same for every slice, except
// the position and the location (ownGridSlice).
struct OwnGridPlacement {
    PlacementStatus status;            // a refusal; then nothing below counts
    SliceAxes axes;                    // pixel (row i, column j) of slice s is voxelOfPixel(axes, dims, s, i, j)
    std::int32_t dims[3] = {0, 0, 0};  // the volume's
    std::int32_t rows = 0;             // the row axis's size
    std::int32_t columns = 0;          // the column axis's size
    std::int32_t sliceCount = 0;       // the slice axis's size
    // ImageOrientationPatient: the unit step along a row (column j to j + 1)
    // and down a column (row i to i + 1), the volume's axes as they run.
    Vector3 rowCosines;
    Vector3 columnCosines;
    // PixelSpacing as stored: between rows (the row axis's step), then
    // between columns (the column axis's step).
    double pixelSpacing[2] = {0.0, 0.0};
    // SliceThickness and SpacingBetweenSlices: the slice axis's step.
    double sliceStep = 0.0;
    // The reference's unit normal, along which SliceLocation is measured.
    Vector3 referenceNormal;
    NiftiAffine lps;  // the volume's
};

// What changes from slice to slice.
struct OwnGridSlice {
    Vector3 imagePosition;  // ImagePositionPatient: the world of the slice's pixel (row 0, column 0)
    // SliceLocation: imagePosition . referenceNormal. Measured along the
    // reference's normal, not the slice's own, so that it rises with the
    // slice index (slice 0 is lowest along that normal) and equals the
    // reference's own position along its normal at the same plane.
    double sliceLocation = 0.0;
};

// Refuses what describeVolume and describeReference refuse, and slices of
// more than 65535 rows or columns (the most DICOM's Rows and Columns hold).
OwnGridPlacement placeOnOwnGrid(const VolumeWorldGrid& volume, const ReferenceGrid& reference);

// Slice s, 0 <= s < placement.sliceCount, of a placement without a refusal.
OwnGridSlice ownGridSlice(const OwnGridPlacement& placement, std::int32_t s);

}  // namespace slicegraft

#endif
