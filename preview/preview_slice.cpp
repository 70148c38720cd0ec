/*
 * Reads a slice's geometry from a DICOM data set, judges it, and derives axes and points from it.
 * slicePlaneOf copies the attributes without judging them, so a missing value travels on as 0 or
 * NaN until checkSlicePlane refuses it. The functions that need axes divide by vector lengths
 * untested, so a plane has to pass checkSlicePlane before planeAxes, sliceCentre or
 * positionAlongNormal is called. Nothing is kept between calls.
 */
#include "preview/preview_slice.h"

#include <cmath>
#include <limits>
#include <string>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>

#include "dicom/attribute_readers.h"
#include "reference/image_plane_reading.h"

namespace slicegraft {

namespace {

// Directions shorter than this (or spanning a parallelogram smaller than
// this) carry no usable orientation; DICOM's are of unit length.
constexpr double kShortestDirection = 1e-6;

// Divides by the length without a test: a zero vector gives components that are not finite, so
// callers rule that out first.
Vector3 unit(const Vector3& v)
{
    return (1.0 / length(v)) * v;
}

bool isPositiveSpacing(double spacing)
{
    return std::isfinite(spacing) && spacing > 0.0;
}

constexpr unsigned short kSignedRepresentation = 1;
// Not 0: a slice without a position is not one at the origin.
constexpr double kNoPosition = std::numeric_limits<double>::quiet_NaN();

}  // namespace

PreviewStatus checkSlicePlane(const SlicePlane& plane, const char* what)
{
    const std::string name(what);
    if (plane.rows == 0 || plane.columns == 0)
        return PreviewStatus::failed(PreviewFailure::UnusablePlane, name + " has no pixels");
    if (!isFinite(plane.position))
        return PreviewStatus::failed(PreviewFailure::UnusablePlane, name + " has no finite image position");
    if (!isPositiveSpacing(plane.spacingBetweenRows) || !isPositiveSpacing(plane.spacingBetweenColumns))
        return PreviewStatus::failed(PreviewFailure::UnusablePlane, name + " has no positive pixel spacing");
    // The order matters: the length tests stop the evaluation before unit() could divide by zero.
    // The cross product of two unit vectors is as long as the sine of their angle, so parallel or
    // opposite directions give about 0 and are refused, whatever their own lengths.
    if (!isFinite(plane.rowDirection) || !isFinite(plane.columnDirection) ||
        length(plane.rowDirection) < kShortestDirection || length(plane.columnDirection) < kShortestDirection ||
        length(cross(unit(plane.rowDirection), unit(plane.columnDirection))) < kShortestDirection)
        return PreviewStatus::failed(PreviewFailure::UnusablePlane, name + " has no usable image orientation");
    return PreviewStatus::done();
}

PlaneAxes planeAxes(const SlicePlane& plane)
{
    PlaneAxes axes;
    axes.row = unit(plane.rowDirection);
    axes.column = unit(plane.columnDirection);
    // Scaled again because the two axes need not be exactly perpendicular: at 80 degrees their
    // cross product is only about 0.985 long.
    axes.normal = unit(cross(axes.row, axes.column));
    return axes;
}

Vector3 pixelCentre(const SlicePlane& plane, const PlaneAxes& axes, double row, double column)
{
    // The column index moves along the row axis and the row index along the column axis: column 2
    // at a spacing of 0.5 lies 1 mm along the row.
    return plane.position + (column * plane.spacingBetweenColumns) * axes.row +
        (row * plane.spacingBetweenRows) * axes.column;
}

Vector3 sliceCentre(const SlicePlane& plane)
{
    const double middleRow = (plane.rows - 1) / 2.0;
    const double middleColumn = (plane.columns - 1) / 2.0;
    return pixelCentre(plane, planeAxes(plane), middleRow, middleColumn);
}

double positionAlongNormal(const SlicePlane& plane)
{
    return dot(plane.position, planeAxes(plane).normal);
}

PreviewStatus checkSliceImage(const PreviewSliceImage& image, const char* what)
{
    PreviewStatus plane = checkSlicePlane(image.plane, what);
    if (!plane.ok())
        return plane;
    // Widened before multiplying: two 16-bit factors are promoted to int, which 65535 × 65535
    // would overflow.
    const std::size_t pixelCount = static_cast<std::size_t>(image.plane.rows) * image.plane.columns;
    if (image.words.size() != pixelCount)
        return PreviewStatus::failed(PreviewFailure::Inconsistent,
                                     std::string(what) + " holds " + std::to_string(image.words.size()) +
                                         " words for " + std::to_string(pixelCount) + " pixels");
    return PreviewStatus::done();
}

SlicePlane slicePlaneOf(DcmItem* dataset)
{
    SlicePlane plane;
    if (dataset == nullptr)
        return plane;
    const ImagePlane read = readImagePlane(dataset);
    plane.rows = read.rows;
    plane.columns = read.columns;
    // A zero position would pass checkSlicePlane's finiteness test, whereas NaN fails it.
    plane.position = read.hasPosition ? read.position : Vector3{kNoPosition, kNoPosition, kNoPosition};
    plane.rowDirection = read.rowCosines;
    plane.columnDirection = read.columnCosines;
    plane.spacingBetweenRows = read.pixelSpacing[0];
    plane.spacingBetweenColumns = read.pixelSpacing[1];
    return plane;
}

bool hasSignedPixels(DcmItem* dataset)
{
    return readUint16(dataset, DCM_PixelRepresentation) == kSignedRepresentation;
}

}  // namespace slicegraft
