#ifndef SLICEGRAFT_REFERENCE_SLICE_NORMAL_H
#define SLICEGRAFT_REFERENCE_SLICE_NORMAL_H

class DcmItem;

namespace slicegraft {

// Image Orientation (Patient) holds the row cosines, then the column cosines.
constexpr int kOrientationValues = 6;

// Shortest slice normal (row cosines x column cosines) that gives a direction.
// Orthogonal unit cosines give length 1, and even cosines written with three
// decimals give more than 0.99; single-precision rounding of parallel cosines
// leaves about 1e-7. Below 1e-3 the row and column directions lie within 0.06
// degrees of each other (or one of them is nearly zero), and slices one
// millimetre apart along such a normal would be placed less than a micrometre
// apart: no acquisition has that.
constexpr double kMinimumNormalLength = 1e-3;

bool isUsableNormal(const double normal[3]);

// The slice normal of the dataset's orientation, in double precision; false
// when the orientation cannot be read or its normal is not usable.
bool readSliceNormal(DcmItem* dataset, double normal[3]);

// The dataset's Image Position (Patient) projected on normal (p . n); false
// when the position cannot be read or the product is not finite.
bool readPositionAlong(DcmItem* dataset, const double normal[3], double& distance);

}  // namespace slicegraft

#endif
