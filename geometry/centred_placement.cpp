/*
 * Derives where a centred volume lies in the patient frame of a reference series, starting from
 * the series' middle file. placeCentred checks its inputs one after another and fills the
 * placement as it goes, so a failure leaves the fields set so far in place. The per-slice
 * functions read that placement without changing it, so their results mean something once
 * placeCentred has succeeded. isSameGeometry needs just the counts and sizes, which are stored
 * near the start.
 */
#include "geometry/centred_placement.h"

#include <cmath>

#include <newmat/newmat.h>

namespace slicegraft {

namespace {

constexpr double kHalf = 0.5;
// The slice-location base moves by a quarter of the thickness difference.
constexpr double kSliceLocationFactor = 0.25;
// Below this |n_z| the slices stack mostly across z (sagittal, coronal).
constexpr double kMostlyAcrossZ = 0.5;

// PixelSpacing holds the spacing between rows first, then between columns.
constexpr int kRowSpacingIndex = 0;
constexpr int kColumnSpacingIndex = 1;

// newmat numbers vector elements from 1. The casts round each component to float before it enters
// a product, so the normal depends on the rounded directions and not on the double values.
NEWMAT::ColumnVector singlePrecisionVector(const Vector3& v)
{
    NEWMAT::ColumnVector vector(3);
    vector(1) = static_cast<float>(v.x);
    vector(2) = static_cast<float>(v.y);
    vector(3) = static_cast<float>(v.z);
    return vector;
}

GeometryStatus failed()
{
    return GeometryStatus::failed(GeometryFailure::Unusable, std::string());
}

}  // namespace

// Row (1, 0, 0) and column (0, 1, 0) give (0, 0, 1). The product is not normalised: its length
// shrinks towards zero as the directions become parallel, and placeCentred relies on that to
// refuse them.
Vector3 singlePrecisionNormal(const Vector3& row, const Vector3& column)
{
    const NEWMAT::ColumnVector u = singlePrecisionVector(row);
    const NEWMAT::ColumnVector w = singlePrecisionVector(column);
    NEWMAT::ColumnVector n(3);
    n(1) = static_cast<float>(u(2) * w(3) - u(3) * w(2));
    n(2) = static_cast<float>(u(3) * w(1) - u(1) * w(3));
    n(3) = static_cast<float>(u(1) * w(2) - u(2) * w(1));
    return {n(1), n(2), n(3)};
}

int middleFileIndex(std::int32_t fileCount)
{
    // Integer division gives 6 / 2 - 1 = 2 for five files and 5 / 2 - 1 = 1 for four. Widening to
    // 64 bits first keeps the + 1 from overflowing at the largest count. A count of 0 gives -1,
    // which is no index.
    return static_cast<int>((static_cast<std::int64_t>(fileCount) + 1) / 2 - 1);
}

bool isSameGeometry(const CentredPlacement& placement)
{
    // The first test keeps a placement still at its zero start, where all sizes are equal, from
    // counting as a match.
    return placement.refSliceCount > 0 && placement.refColumns == placement.volumeDims[0] &&
        placement.refRows == placement.volumeDims[1] && placement.refSliceCount == placement.volumeDims[2];
}

GeometryStatus placeCentred(const VolumeGrid& volume, const CentredReference& reference, CentredPlacement& placement)
{
    placement.refSliceCount = reference.fileCount;
    if (reference.fileCount <= 0 || !reference.hasFiles)
        return failed();
    const ImagePlane& middle = reference.middle;

    placement.refRows = middle.rows;
    placement.refColumns = middle.columns;

    // Copied ahead of the checks below, so that isSameGeometry can still compare sizes when a
    // spacing, orientation or position proves unusable.
    for (int k = 0; k < 3; ++k)
        placement.volumeDims[k] = volume.dims[k];

    if (!volume.hasVoxelSize)
        return failed();

    placement.sliceThickness = reference.sliceThickness;
    if (placement.sliceThickness == 0.0)
        return failed();

    if (!middle.hasPixelSpacing)
        return failed();
    placement.pixelSpacing[0] = middle.pixelSpacing[0];
    placement.pixelSpacing[1] = middle.pixelSpacing[1];
    // The negated form also refuses NaN, which a test for <= 0 would let through.
    if (!(placement.pixelSpacing[0] > 0.0 && placement.pixelSpacing[1] > 0.0))
        return failed();

    if (!middle.hasOrientation)
        return failed();
    placement.rowDirection = middle.rowCosines;
    placement.columnDirection = middle.columnCosines;

    placement.sliceNormal = singlePrecisionNormal(placement.rowDirection, placement.columnDirection);
    // Rows and columns (nearly) parallel, or a zero direction, would put
    // every slice at one position.
    if (!isUsableNormal(placement.sliceNormal))
        return failed();
    // This comes after the middle file's own checks, so a bad middle orientation is reported as
    // Unusable, and before the position check, so mixed orientations are reported even when the
    // position is missing.
    if (!reference.mixedOrientations.empty())
        return GeometryStatus::failed(GeometryFailure::MixedOrientations, reference.mixedOrientations);

    for (int k = 0; k < 3; ++k)
        placement.volumeVoxelSize[k] = volume.voxelSize[k];

    if (!middle.hasPosition)
        return failed();

    // Centre the volume on the series: half-sum offsets along the row, column
    // and normal directions, from the middle file's position.
    const int columnsPlusOne = placement.refColumns + 1;
    const int rowsPlusOne = placement.refRows + 1;
    const int volumeXPlusOne = placement.volumeDims[0] + 1;
    const int volumeYPlusOne = placement.volumeDims[1] + 1;
    // Steps along x go from column to column, so they take the second stored spacing; steps along
    // y take the first.
    const double spacingX = placement.pixelSpacing[kColumnSpacingIndex];
    const double spacingY = placement.pixelSpacing[kRowSpacingIndex];
    const double thickness = placement.sliceThickness;
    const double* voxelSize = placement.volumeVoxelSize;
    const Vector3& u = placement.rowDirection;
    const Vector3& w = placement.columnDirection;
    const Vector3& n = placement.sliceNormal;

    // With equal counts and equal spacings the two terms cancel, and the volume gets no shift
    // along the row. The same holds for the column offset below.
    const double rowOffset = columnsPlusOne * spacingX * kHalf - volumeXPlusOne * voxelSize[0] * kHalf;
    const double columnOffset = rowsPlusOne * spacingY * kHalf - volumeYPlusOne * voxelSize[1] * kHalf;
    const double normalOffset = (thickness - voxelSize[2]) * kHalf;
    placement.sliceLocationBase =
        reference.firstSliceLocation + ((voxelSize[2] - thickness) * n.z) * kSliceLocationFactor;
    placement.outputOrigin = ((columnOffset * w + rowOffset * u) + normalOffset * n) + middle.position;
    // Values so large that the placement overflows give positions that no
    // decimal string can hold.
    const bool finite = std::isfinite(placement.sliceLocationBase) && isFinite(placement.outputOrigin);
    return finite ? GeometryStatus() : failed();
}

Vector3 centredSlicePosition(const CentredPlacement& placement, std::int32_t b)
{
    // The halving is an integer division: five slices run from k = -2 to 2, four from -2 to 1. In
    // both cases slice 2 lies on the origin.
    const double k = static_cast<double>(b - placement.volumeDims[2] / 2);
    return placement.volumeVoxelSize[2] * (k * placement.sliceNormal) + placement.outputOrigin;
}

double reslicedSliceLocation(std::int32_t b, const CentredPlacement& placement, const Vector3& position)
{
    const Vector3& normal = placement.sliceNormal;
    // This branch ignores sliceLocationBase. The absolute value treats normals pointing up and
    // down z alike, and exactly 0.5 still takes the formula below.
    if (std::fabs(normal.z) < kMostlyAcrossZ)
        return dot(position, normal);
    return (b * placement.volumeVoxelSize[2]) * normal.z + placement.sliceLocationBase;
}

}  // namespace slicegraft
