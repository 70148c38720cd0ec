/*
 * Validates a reference series' pixel grid and turns it into a ReferenceFrame of unit directions,
 * a normal and spacings, from which pixelCentre computes world positions. describeReference checks
 * sizes and spacing, then the directions, and last the reach of each file, which relies on the
 * values measured before it. The caller's frame is assigned only when everything has passed.
 */
#include "geometry/reference_frame.h"

#include <cmath>
#include <limits>

#include "common/console_messages.h"
#include "geometry/placement_limits.h"

namespace slicegraft {

namespace {

bool isPositiveFinite(double value)
{
    // Infinity is greater than zero, so the comparison alone would accept it.
    return std::isfinite(value) && value > 0.0;
}

PlacementStatus degenerate(const std::string& reason)
{
    return PlacementStatus::failed(PlacementProblem::kReferenceDegenerate, reason);
}

PlacementStatus unitDirection(const char* name, const Vector3& cosines, Vector3& unit)
{
    const double size = length(cosines);
    // The negated <= also refuses a length that is NaN.
    if (!isFinite(cosines) || !(std::fabs(size - 1.0) <= kUnitCosineTolerance))
        return degenerate(formatMessage("the reference's %s cosines (%g, %g, %g) are not a unit vector", name,
                                        cosines.x, cosines.y, cosines.z));
    unit = (1.0 / size) * cosines;
    return PlacementStatus();
}

// Whether every pixel centre of file s lies within kLargestCoordinate of the
// origin along each world axis: the four corner pixels are the furthest.
bool withinReach(const ReferenceGrid& grid, const ReferenceFrame& frame, std::int32_t s)
{
    // Position is linear in i and j, so each coordinate has its extremes at corners; for 512 rows
    // the two values of i are 0 and 511.
    for (std::int32_t i : {0, grid.rows - 1}) {
        for (std::int32_t j : {0, grid.columns - 1}) {
            const Vector3 p = pixelCentre(grid, frame, s, i, j);
            if (!(std::fabs(p.x) <= kLargestCoordinate && std::fabs(p.y) <= kLargestCoordinate &&
                  std::fabs(p.z) <= kLargestCoordinate))
                return false;
        }
    }
    return true;
}

}  // namespace

PlacementStatus describeReference(const ReferenceGrid& grid, ReferenceFrame& frame)
{
    if (grid.positions.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return degenerate("the reference holds too many files");
    // The narrowing is exact, as larger counts were refused just above.
    const auto fileCount = static_cast<std::int32_t>(grid.positions.size());
    if (grid.rows < 1 || grid.columns < 1 || fileCount < 1)
        return degenerate(
            formatMessage("the reference has %d rows, %d columns and %d files", grid.rows, grid.columns, fileCount));
    if (!isPositiveFinite(grid.pixelSpacing[0]) || !isPositiveFinite(grid.pixelSpacing[1]))
        return degenerate(formatMessage("the reference's pixel spacing %g\\%g is not positive", grid.pixelSpacing[0],
                                        grid.pixelSpacing[1]));

    ReferenceFrame measured;
    PlacementStatus status = unitDirection("row", grid.rowCosines, measured.rowDirection);
    if (!status.ok())
        return status;
    status = unitDirection("column", grid.columnCosines, measured.columnDirection);
    if (!status.ok())
        return status;
    // Valid as a cosine only because unitDirection has rescaled both vectors; raw cosines would
    // mix their length errors into the angle test.
    const double cosine = dot(measured.rowDirection, measured.columnDirection);
    if (std::fabs(cosine) > kShearTolerance)
        return degenerate(formatMessage("the reference's row and column cosines are not perpendicular "
                                        "(|cosine| %.2g, more than %.0e)",
                                        std::fabs(cosine), kShearTolerance));
    const Vector3 normal = cross(measured.rowDirection, measured.columnDirection);
    // For unit vectors the cross product's length is the sine of their angle, so it is rescaled to
    // keep the normal unit.
    measured.normal = (1.0 / length(normal)) * normal;

    measured.rows = grid.rows;
    measured.columns = grid.columns;
    measured.fileCount = fileCount;
    measured.rowSpacing = grid.pixelSpacing[0];
    measured.columnSpacing = grid.pixelSpacing[1];
    // Every file is tested, since each has its own position. The first one out of reach ends the
    // loop, and the message counts files from 0.
    for (std::int32_t s = 0; s < fileCount; ++s) {
        if (!withinReach(grid, measured, s)) {
            const Vector3& p = grid.positions[s];
            return degenerate(formatMessage("reference file %d at (%g, %g, %g) has pixels more than %.0e mm "
                                            "from the origin, or a position that is not a number",
                                            s, p.x, p.y, p.z, kLargestCoordinate));
        }
    }
    frame = measured;
    return PlacementStatus();
}

// Does not check s, i or j: s must be a valid index into positions. Pixel (0, 0) is the file's
// position itself, and the spacings are crossed on purpose, j going with columnSpacing along the
// row and i with rowSpacing down the column.
Vector3 pixelCentre(const ReferenceGrid& grid, const ReferenceFrame& frame, std::int32_t s, std::int32_t i,
                    std::int32_t j)
{
    return grid.positions[s] + (j * frame.columnSpacing) * frame.rowDirection +
        (i * frame.rowSpacing) * frame.columnDirection;
}

}  // namespace slicegraft
