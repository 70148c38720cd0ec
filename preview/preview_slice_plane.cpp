/*
 * Judges whether a slice's plane can be used and computes its axes, pixel centres and offset in
 * the patient frame. checkSlicePlane is the gate: the code behind it normalises directions without
 * testing them again. pixelCentre takes the axes as an argument, so a caller with many pixels can
 * work them out once, while sliceCentre and positionAlongNormal derive them on each call.
 */
#include "preview/preview_slice_plane.h"

#include <cmath>
#include <string>

namespace slicegraft {

namespace {

// Directions shorter than this (or spanning a parallelogram smaller than
// this) carry no usable orientation; DICOM's are of unit length.
constexpr double kShortestDirection = 1e-6;

Vector3 unit(const Vector3& v)
{
    return (1.0 / length(v)) * v;
}

bool isPositiveSpacing(double spacing)
{
    return std::isfinite(spacing) && spacing > 0.0;
}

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
    // NaN has to be caught by isFinite, since a comparison such as length < kShortestDirection is
    // false for it. The cross product comes last because it needs both directions to be long
    // enough to normalise.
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
    axes.normal = unit(cross(axes.row, axes.column));
    return axes;
}

Vector3 pixelCentre(const SlicePlane& plane, const PlaneAxes& axes, double row, double column)
{
    return plane.position + (column * plane.spacingBetweenColumns) * axes.row +
        (row * plane.spacingBetweenRows) * axes.column;
}

Vector3 sliceCentre(const SlicePlane& plane)
{
    // The subtraction is done in int and the division in double, so an even count lands between
    // two pixels: 4 rows give 1.5, 5 rows give 2.
    const double middleRow = (plane.rows - 1) / 2.0;
    const double middleColumn = (plane.columns - 1) / 2.0;
    return pixelCentre(plane, planeAxes(plane), middleRow, middleColumn);
}

double positionAlongNormal(const SlicePlane& plane)
{
    // Every point of the plane has the same dot product with the normal, so the first pixel's
    // centre serves as well as any.
    return dot(plane.position, planeAxes(plane).normal);
}

}  // namespace slicegraft
