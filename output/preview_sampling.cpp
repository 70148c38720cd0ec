/*
 * Brings a reference slice and an output slice onto one pixel grid so that they can be compared
 * pixel by pixel. nearestReferenceSlice picks the reference plane, sampleOntoGrid resamples that
 * slice onto the output grid, and storedValuesOf puts the output's own values into the same form.
 * Each checks its input first, and a failed check leaves the result argument untouched.
 */
#include "output/preview_sampling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Reference pixels along one axis of the projection: the position (in
// pixels) of grid pixel (i, j) is start + i·perGridRow + j·perGridColumn.
struct ProjectedAxis {
    double start = 0.0;
    double perGridRow = 0.0;
    double perGridColumn = 0.0;

    double at(int i, int j) const { return start + i * perGridRow + j * perGridColumn; }
};

// Grid positions are linear in i and j, so three dot products replace a projection for each pixel.
// With the same axes, a reference spacing of 0.5, a grid column spacing of 1 and an offset of 10
// along the axis, start is 20 and perGridColumn is 2, so j = 3 lands on 26.
ProjectedAxis projectOnto(const Vector3& referenceAxis, double referenceSpacing, const Vector3& offset,
                          const PlaneAxes& grid, const SlicePlane& gridPlane)
{
    ProjectedAxis axis;
    axis.start = dot(offset, referenceAxis) / referenceSpacing;
    // Stepping to the next grid row moves along the column axis, hence grid.column with the
    // spacing between rows.
    axis.perGridRow = gridPlane.spacingBetweenRows * dot(grid.column, referenceAxis) / referenceSpacing;
    axis.perGridColumn = gridPlane.spacingBetweenColumns * dot(grid.row, referenceAxis) / referenceSpacing;
    return axis;
}

// The pixel index nearest to position among count pixels (rounded half up);
// false when it falls outside them or the position is not a number.
bool nearestPixel(double position, std::uint16_t count, int& index)
{
    // Negated so that a NaN is refused too. The upper bound is exclusive: with 512 pixels, 511.5
    // would round to 512.
    if (!(position >= -0.5 && position < count - 0.5))
        return false;
    // Adding 0.5 can itself round up: with count 1, the double just below 0.5 passes the test but
    // sums to 1.0, and the minimum brings it back to index 0.
    index = std::min(static_cast<int>(std::floor(position + 0.5)), count - 1);
    return true;
}

}  // namespace

PreviewStatus nearestReferenceSlice(const std::vector<SlicePlane>& referencePlanes,
                                    const SlicePlane& outputPlane, std::size_t& index)
{
    PreviewStatus output = checkSlicePlane(outputPlane, "the output slice");
    if (!output.ok())
        return output;
    const Vector3 centre = sliceCentre(outputPlane);
    double nearest = std::numeric_limits<double>::infinity();
    bool found = false;
    for (std::size_t k = 0; k < referencePlanes.size(); ++k) {
        const SlicePlane& plane = referencePlanes[k];
        if (!checkSlicePlane(plane, "a reference slice").ok())
            continue;
        // The distance is perpendicular to the plane and ignores where within the plane the centre
        // falls.
        const double distance = std::fabs(dot(centre - plane.position, planeAxes(plane).normal));
        // The strict comparison keeps the earlier of two equally near planes.
        if (!found || distance < nearest) {
            nearest = distance;
            // Counts refused planes as well, so it indexes referencePlanes directly.
            index = k;
            found = true;
        }
    }
    if (!found)
        return PreviewStatus::failure("no reference slice has a usable position, orientation and spacing");
    return PreviewStatus::success();
}

PreviewStatus sampleOntoGrid(const PreviewSliceImage& reference, const SlicePlane& grid, SampledSlice& sampled)
{
    PreviewStatus status = checkSliceImage(reference, "the reference slice");
    if (!status.ok())
        return status;
    status = checkSlicePlane(grid, "the output slice");
    if (!status.ok())
        return status;

    const SlicePlane& source = reference.plane;
    const PlaneAxes sourceAxes = planeAxes(source);
    const PlaneAxes gridAxes = planeAxes(grid);
    const Vector3 offset = grid.position - source.position;
    // A column number grows along the row axis, so column pairs with sourceAxes.row and row with
    // sourceAxes.column; swapping them would transpose the picture.
    const ProjectedAxis column = projectOnto(sourceAxes.row, source.spacingBetweenColumns, offset, gridAxes, grid);
    const ProjectedAxis row = projectOnto(sourceAxes.column, source.spacingBetweenRows, offset, gridAxes, grid);

    const std::size_t pixelCount = static_cast<std::size_t>(grid.rows) * grid.columns;
    sampled.rows = grid.rows;
    sampled.columns = grid.columns;
    // Filled afresh, so that pixels skipped in the loop read as 0 and uncovered even when sampled
    // is reused.
    sampled.values.assign(pixelCount, 0);
    sampled.covered.assign(pixelCount, 0);
    for (int i = 0; i < grid.rows; ++i) {
        for (int j = 0; j < grid.columns; ++j) {
            int sourceRow = 0;
            int sourceColumn = 0;
            if (!nearestPixel(row.at(i, j), source.rows, sourceRow) ||
                !nearestPixel(column.at(i, j), source.columns, sourceColumn))
                continue;
            const std::size_t at = static_cast<std::size_t>(i) * grid.columns + j;
            sampled.values[at] = storedValue(reference, static_cast<std::size_t>(sourceRow) * source.columns + sourceColumn);
            sampled.covered[at] = 1;
        }
    }
    return PreviewStatus::success();
}

PreviewStatus storedValuesOf(const PreviewSliceImage& image, SampledSlice& values)
{
    PreviewStatus status = checkSliceImage(image, "the output slice");
    if (!status.ok())
        return status;
    values.rows = image.plane.rows;
    values.columns = image.plane.columns;
    values.values.resize(image.words.size());
    for (std::size_t k = 0; k < image.words.size(); ++k)
        values.values[k] = storedValue(image, k);
    values.covered.assign(image.words.size(), 1);
    return PreviewStatus::success();
}
