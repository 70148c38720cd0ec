#ifndef SLICEGRAFT_GEOMETRY_IMAGE_PLANE_H
#define SLICEGRAFT_GEOMETRY_IMAGE_PLANE_H

#include <cstdint>

#include "common/vector3.h"

namespace slicegraft {

// One file's image plane as its attributes give it (reference/
// image_plane_reading.h reads them): each value with whether it could be
// read; a value that could not be read stays zero.
struct ImagePlane {
    std::uint16_t rows = 0;     // Rows; 0 when absent
    std::uint16_t columns = 0;  // Columns; 0 when absent
    // PixelSpacing: the spacing between rows, then between columns.
    bool hasPixelSpacing = false;
    double pixelSpacing[2] = {0.0, 0.0};
    // ImageOrientationPatient: along a row (columns increase), then down a
    // column (rows increase).
    bool hasOrientation = false;
    Vector3 rowCosines;
    Vector3 columnCosines;
    // ImagePositionPatient: the centre of the first pixel.
    bool hasPosition = false;
    Vector3 position;
};

// Largest difference in any one direction cosine between two files that still
// counts as one orientation. Files of one stack carry the same cosines up to
// rounding in their last written decimal (a decimal string holds at most 16
// characters); 1e-4 lies far above that and far below any change of plane (a
// tilt of 0.006 degrees), while the planes of a localizer or of projections
// differ by tens of degrees.
constexpr double kOrientationTolerance = 1e-4;

// True when every direction cosine of a lies within the tolerance of b's.
bool isSameOrientation(const ImagePlane& a, const ImagePlane& b);

// Shortest slice normal (row cosines x column cosines) that gives a direction.
// Orthogonal unit cosines give length 1, and even cosines written with three
// decimals give more than 0.99; single-precision rounding of parallel cosines
// leaves about 1e-7. Below 1e-3 the row and column directions lie within 0.06
// degrees of each other (or one of them is nearly zero), and slices one
// millimetre apart along such a normal would be placed less than a micrometre
// apart: no acquisition has that.
constexpr double kMinimumNormalLength = 1e-3;

bool isUsableNormal(const Vector3& normal);

// The plane's slice normal (row cosines x column cosines) in double
// precision; false when the plane has no orientation or its normal is not
// usable.
bool sliceNormalOf(const ImagePlane& plane, Vector3& normal);

// The plane's position projected on normal (p . n); false when the plane has
// no position or the product is not finite.
bool positionAlong(const ImagePlane& plane, const Vector3& normal, double& distance);

// Largest angle between a slice normal and a patient axis at which the slices
// are still named for that axis's plane. Scanners write the cosines of a plane
// that was not angulated exactly, or within rounding in their last decimals
// (a few thousandths of a degree); a planned angulation or gantry tilt is
// several degrees. One degree lies between the two.
constexpr double kMaxPlaneTiltDegrees = 1.0;

// The plane that slices of this normal (any length above 0) lie in:
// "sagittal" for a normal along the patient's x axis (right-left), "coronal"
// along y (anterior-posterior), "axial" along z (foot-head), each within
// kMaxPlaneTiltDegrees; "oblique" otherwise.
const char* slicePlaneName(const Vector3& normal);

}  // namespace slicegraft

#endif
