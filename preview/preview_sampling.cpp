/*
 * Finds the reference slice for an output slice and reads pixel values at the grid pixels a panel
 * shows. nearestReferenceSlice compares distances along the normals. sampleOntoGrid then projects
 * the output grid onto the reference's two in-plane axes and takes the nearest pixel, without
 * interpolating, while storedValuesOf reads the output's own pixels directly. Both size their
 * result through shapeFor and fill it row by row in the same order, so equal positions in the two
 * results show the same place.
 */
#include "preview/preview_sampling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace slicegraft {

namespace {

// Reference pixels along one axis of the projection: the position (in
// pixels) of grid pixel (i, j) is start + i·perGridRow + j·perGridColumn.
struct ProjectedAxis {
    // All three are in reference pixels, not mm; start is where grid pixel (0, 0) falls.
    double start = 0.0;
    double perGridRow = 0.0;
    double perGridColumn = 0.0;

    double at(int i, int j) const { return start + i * perGridRow + j * perGridColumn; }
};

// Stepping to the next grid row moves along grid.column by spacingBetweenRows, hence the crossed
// names. For parallel axes with grid spacing 2 mm, reference spacing 0.5 mm and an offset of 10
// mm, start is 20 and the step 4, so grid pixel 3 falls at 32.
ProjectedAxis projectOnto(const Vector3& referenceAxis, double referenceSpacing, const Vector3& offset,
                          const PlaneAxes& grid, const SlicePlane& gridPlane)
{
    ProjectedAxis axis;
    axis.start = dot(offset, referenceAxis) / referenceSpacing;
    axis.perGridRow = gridPlane.spacingBetweenRows * dot(grid.column, referenceAxis) / referenceSpacing;
    axis.perGridColumn = gridPlane.spacingBetweenColumns * dot(grid.row, referenceAxis) / referenceSpacing;
    return axis;
}

// The pixel index nearest to position among count pixels (rounded half up);
// false when it falls outside them or the position is not a number. Within
// them position + 0.5 is not negative, so truncation floors it.
bool nearestPixel(double position, std::uint16_t count, int& index)
{
    // Written as a negated test because comparisons with NaN are false, so NaN is refused here.
    // For 4 pixels the accepted range runs from -0.5 up to, but not including, 3.5.
    if (!(position >= -0.5 && position < count - 0.5))
        return false;
    // The sum can itself round up: with count 1, a position just below 0.5 may add up to 1.0, and
    // the limit brings it back to 0.
    index = std::min(static_cast<int>(position + 0.5), count - 1);
    return true;
}

}  // namespace

// Unusable reference planes are skipped rather than failing the search. On failure index is left
// as it was.
PreviewStatus nearestReferenceSlice(const std::vector<SlicePlane>& referencePlanes, const SlicePlane& outputPlane,
                                    std::size_t& index)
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
        // Projecting on the plane's normal drops any sideways shift. With the centre at 12 along
        // it, planes at 10 and 13 are 2 and 1 away, so the second wins.
        const double distance = std::fabs(dot(centre - plane.position, planeAxes(plane).normal));
        // The strict comparison keeps the earlier slice on a tie.
        if (!found || distance < nearest) {
            nearest = distance;
            index = k;
            found = true;
        }
    }
    if (!found)
        return PreviewStatus::failed(PreviewFailure::UnusablePlane,
                                     "no reference slice has a usable position, orientation and spacing");
    return PreviewStatus::done();
}

GridSelection wholeGrid(const SlicePlane& grid)
{
    GridSelection whole;
    for (int i = 0; i < grid.rows; ++i)
        whole.rows.push_back(i);
    for (int j = 0; j < grid.columns; ++j)
        whole.columns.push_back(j);
    return whole;
}

namespace {

bool allBelow(const std::vector<int>& indices, int count)
{
    for (int index : indices)
        if (index < 0 || index >= count)
            return false;
    return true;
}

// The selection as a SampledSlice's shape; fails when it reaches beyond the grid
// or holds more rows or columns than a slice can.
PreviewStatus shapeFor(const GridSelection& shown, const SlicePlane& grid, SampledSlice& sampled)
{
    // The largest std::uint16_t, so the casts below cannot cut off a count.
    constexpr std::size_t kMostSelected = 65535;
    if (!allBelow(shown.rows, grid.rows) || !allBelow(shown.columns, grid.columns) ||
        shown.rows.size() > kMostSelected || shown.columns.size() > kMostSelected)
        return PreviewStatus::failed(PreviewFailure::Inconsistent, "the preview's pixels lie beyond the output slice");
    sampled.rows = static_cast<std::uint16_t>(shown.rows.size());
    sampled.columns = static_cast<std::uint16_t>(shown.columns.size());
    const std::size_t count = shown.rows.size() * shown.columns.size();
    // Assigning replaces whatever the caller's object held; pixels start as uncovered with value
    // 0.
    sampled.values.assign(count, 0);
    sampled.covered.assign(count, 0);
    return PreviewStatus::done();
}

}  // namespace

PreviewStatus sampleOntoGrid(const PreviewSliceImage& reference, const SlicePlane& grid, const GridSelection& shown,
                             SampledSlice& sampled)
{
    // The checks run before projectOnto divides by the reference's spacings.
    PreviewStatus status = checkSliceImage(reference, "the reference slice");
    if (!status.ok())
        return status;
    status = checkSlicePlane(grid, "the output slice");
    if (!status.ok())
        return status;
    status = shapeFor(shown, grid, sampled);
    if (!status.ok())
        return status;

    const SlicePlane& source = reference.plane;
    const PlaneAxes sourceAxes = planeAxes(source);
    const PlaneAxes gridAxes = planeAxes(grid);
    const Vector3 offset = grid.position - source.position;
    // A reference column index counts along the row direction, and a row index along the column
    // direction, so each axis takes the other's spacing name.
    const ProjectedAxis column = projectOnto(sourceAxes.row, source.spacingBetweenColumns, offset, gridAxes, grid);
    const ProjectedAxis row = projectOnto(sourceAxes.column, source.spacingBetweenRows, offset, gridAxes, grid);

    std::size_t at = 0;
    for (int i : shown.rows) {
        for (int j : shown.columns) {
            int sourceRow = 0;
            int sourceColumn = 0;
            // Both indices depend on i and j together, because the grid may be rotated against the
            // reference.
            if (nearestPixel(row.at(i, j), source.rows, sourceRow) &&
                nearestPixel(column.at(i, j), source.columns, sourceColumn)) {
                sampled.values[at] =
                    storedValue(reference, static_cast<std::size_t>(sourceRow) * source.columns + sourceColumn);
                sampled.covered[at] = 1;
            }
            // Advances for uncovered pixels as well, or later values would slide into the wrong
            // panel pixels.
            ++at;
        }
    }
    return PreviewStatus::done();
}

PreviewStatus storedValuesOf(const PreviewSliceImage& image, const GridSelection& shown, SampledSlice& values)
{
    PreviewStatus status = checkSliceImage(image, "the output slice");
    if (!status.ok())
        return status;
    status = shapeFor(shown, image.plane, values);
    if (!status.ok())
        return status;
    // shapeFor has already kept the selection within the plane's rows and columns, so the
    // row-by-row index needs no further test. Every pixel counts as covered, as the slice is read
    // on its own grid.
    std::size_t at = 0;
    for (int i : shown.rows)
        for (int j : shown.columns) {
            values.values[at] = storedValue(image, static_cast<std::size_t>(i) * image.plane.columns + j);
            values.covered[at] = 1;
            ++at;
        }
    return PreviewStatus::done();
}

}  // namespace slicegraft
