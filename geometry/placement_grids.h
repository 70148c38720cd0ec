#ifndef SLICEGRAFT_GEOMETRY_PLACEMENT_GRIDS_H
#define SLICEGRAFT_GEOMETRY_PLACEMENT_GRIDS_H

#include <cstdint>
#include <vector>

#include "common/vector3.h"
#include "volume/nifti/nifti_geometry.h"

namespace slicegraft {

// The two grids that header placement relates, as plain values. Positions
// and directions are in DICOM's patient system (LPS+, millimetres).

// The volume in the world (volume/volume_grid.h has its shape alone): voxel
// (a, b, c), a along the first axis, lies at
// lps.m * (a, b, c, 1). The NIfTI header's RAS+ affine goes through rasToLps.
struct VolumeWorldGrid {
    std::int32_t dims[3] = {0, 0, 0};
    NiftiAffine lps;
};

// The reference series in its file order (the order the series is loaded in).
// Pixel (row i, column j) of file s lies at
//   positions[s] + j * pixelSpacing[1] * rowCosines + i * pixelSpacing[0] * columnCosines.
struct ReferenceGrid {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    // As PixelSpacing stores it: the spacing between rows, then between columns.
    double pixelSpacing[2] = {0.0, 0.0};
    // ImageOrientationPatient: the direction along a row (columns increase),
    // then the direction down a column (rows increase).
    Vector3 rowCosines;
    Vector3 columnCosines;
    // ImagePositionPatient of every file, in file order.
    std::vector<Vector3> positions;
};

}  // namespace slicegraft

#endif
