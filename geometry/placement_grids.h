#ifndef SLICEGRAFT_GEOMETRY_PLACEMENT_GRIDS_H
#define SLICEGRAFT_GEOMETRY_PLACEMENT_GRIDS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/status.h"
#include "common/vector3.h"
#include "volume/nifti/nifti_geometry.h"

namespace slicegraft {

// The two grids that header placement relates, as plain values, the
// tolerances that positions on them are compared with, and the status of a
// placement step. Positions and directions are in DICOM's patient system
// (LPS+, millimetres).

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

// How far apart, in steps of the volume's voxels along each of its axes, two
// positions may lie and still count as one: 1/100 of a voxel.
//
// What it must absorb: an affine stored in single precision (a relative error
// of 6e-8 per element, about 3e-5 mm at 500 mm from the origin, which is
// 1.5e-4 of a 0.2 mm voxel), reference positions written as decimal strings
// of at most 16 characters (rounded in their last decimal; scanners that
// write two or three decimals round by up to 0.005 mm, still 1/100 of a
// 0.5 mm voxel), and series whose positions are not exactly equidistant.
// What it must not absorb: a real shift; 1/100 of a voxel is invisible, and
// nearest-neighbour rounding (half a voxel) is 50 times further.
//
// The same value decides two things, so that they agree: a reference whose
// pixel centres all lie within it of voxel centres is the volume's own grid;
// and a world position within it of halfway between two voxel centres counts
// as halfway and goes to the higher one. A same grid resampled by world
// position therefore gives exactly the same voxels as the same-grid mapping.
constexpr double kVoxelTolerance = 0.01;

// How much, in voxel steps over the whole reference grid, a volume index may
// depend on the reference indices other than the one its table follows, for
// the resampling to be given as one index table per axis: 1/1000 of a voxel.
// Axes taken from the same cosines (a volume resampled in the reference's
// orientation) give about 6e-8 per voxel step, 3e-5 over 512 pixels; a
// rotation of 0.01 degrees gives 0.09 over 512 pixels and is not parallel.
constexpr double kParallelTolerance = 1e-3;

// The furthest from the origin, in mm along any world axis, that a voxel or a
// reference pixel may lie: a thousand kilometres. Double precision still
// resolves 1e-7 mm there, and no sum of such coordinates can overflow.
constexpr double kLargestCoordinate = 1e9;

// Why a volume cannot be placed by its header against a reference series.
enum class PlacementProblem {
    kNone,
    kVolumeSize,           // a volume size below 1
    kAffineNotFinite,      // an element of the affine is NaN or infinite
    kAffineSingular,       // an axis of zero length, or axes in one plane
    kAffineSheared,        // two axes not perpendicular
    kAffineOutOfRange,     // voxel positions beyond the range of numbers
    kReferenceDegenerate,  // the reference's grid: sizes, spacing, cosines or positions unusable
    kSliceTooLarge,        // output slices of more rows or columns than DICOM holds
    kOutOfMemory,
};

// The outcome of a placement step: no problem, or the problem with a reason a
// user can read (the values that decided it), for the driver to print.
using PlacementStatus = Status<PlacementProblem>;

}  // namespace slicegraft

#endif
