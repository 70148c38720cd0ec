/*
 * Checks the volume's affine and the reference's pixel grid, measures each into a frame, and
 * converts between voxel indices, world millimetres and reference pixels. describeGrids takes the
 * volume first and the reference second; voxelOfWorld, pixelCentre and referenceInVoxels then work
 * from the frames that were filled. Each check builds its frame in a local and assigns it last, so
 * a refused grid leaves its own frame as it was. The conversions test nothing themselves and need
 * a frame whose check succeeded.
 */
#include "geometry/placement_frames.h"

#include <cmath>
#include <limits>
#include <new>

#include "common/console_messages.h"
#include "geometry/placement_grids.h"

namespace slicegraft {

namespace {

constexpr int kAxes = 3;
constexpr int kTranslation = 3;  // the affine's fourth column
constexpr int kCorners = 8;

// describeVolume calls this only after the check has failed, so the kNone result is not reached
// from there.
PlacementProblem problemOf(NiftiAffineProblem problem)
{
    switch (problem) {
    case NiftiAffineProblem::kNonFinite: return PlacementProblem::kAffineNotFinite;
    case NiftiAffineProblem::kSingular: return PlacementProblem::kAffineSingular;
    case NiftiAffineProblem::kSheared: return PlacementProblem::kAffineSheared;
    case NiftiAffineProblem::kNone: break;
    }
    return PlacementProblem::kNone;
}

Vector3 columnOf(const NiftiAffine& affine, int column)
{
    return {affine.m[0][column], affine.m[1][column], affine.m[2][column]};
}

// Whether every voxel centre lies within kLargestCoordinate of the origin
// along each world axis: a position is an affine function of the index, so
// the eight corner voxels are the furthest.
bool volumeWithinReach(const VolumeWorldGrid& grid)
{
    for (int corner = 0; corner < kCorners; ++corner) {
        VoxelCoordinates index;
        // Bit k of corner picks the end of axis k: corner 5, binary 101, is index (dims[0] - 1, 0,
        // dims[2] - 1).
        for (int k = 0; k < kAxes; ++k)
            index[k] = (corner >> k & 1) != 0 ? grid.dims[k] - 1.0 : 0.0;
        const Vector3 world = worldOfVoxel(grid.lps, index);
        // The test is a negated <= because a NaN compares false with everything: it is refused
        // here, where a plain > would let it through.
        for (int k = 0; k < kAxes; ++k)
            if (!(std::fabs(worldComponent(world, k)) <= kLargestCoordinate))
                return false;
    }
    return true;
}

// The inverse of the 3x3 part by its adjugate; false when it is not finite.
bool invert(const NiftiAffine& affine, double inverse[3][3])
{
    const auto& m = affine.m;
    // These are the cofactors of the first row. Expanded along that row they give the determinant,
    // and divided by it they are the first column of the inverse. For axes of 2, 4 and 5 mm along
    // x, y and z, c00 is 20 and the determinant 40, so inverse[0][0] is 0.5.
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double determinant = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // The determinant is not tested for zero: the division then gives infinity or NaN, which the
    // loop below refuses. Three perpendicular axes of 1e-110 mm do this, as their determinant of
    // 1e-330 underflows to zero.
    inverse[0][0] = c00 / determinant;
    inverse[1][0] = c01 / determinant;
    inverse[2][0] = c02 / determinant;
    inverse[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / determinant;
    inverse[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / determinant;
    inverse[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / determinant;
    inverse[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / determinant;
    inverse[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / determinant;
    inverse[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / determinant;
    for (int row = 0; row < kAxes; ++row)
        for (int column = 0; column < kAxes; ++column)
            if (!std::isfinite(inverse[row][column]))
                return false;
    return true;
}

bool isPositiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

PlacementStatus degenerate(const std::string& reason)
{
    return PlacementStatus::failed(PlacementProblem::kReferenceDegenerate, reason);
}

// Writes unit only on success. The cosines (0.707, 0.707, 0) have length 0.99985 and are accepted
// and rescaled; (0.7, 0.7, 0), with length 0.98995, is refused.
PlacementStatus unitDirection(const char* name, const Vector3& cosines, Vector3& unit)
{
    const double size = length(cosines);
    if (!isFinite(cosines) || !(std::fabs(size - 1.0) <= kUnitCosineTolerance))
        return degenerate(formatMessage("the reference's %s cosines (%g, %g, %g) are not a unit vector", name,
                                        cosines.x, cosines.y, cosines.z));
    // The length is within the tolerance of 1 here, so a zero triple never reaches this division.
    unit = (1.0 / size) * cosines;
    return PlacementStatus();
}

// Whether every pixel centre of file s lies within kLargestCoordinate of the
// origin along each world axis: the four corner pixels are the furthest.
bool referenceWithinReach(const ReferenceGrid& grid, const ReferenceFrame& frame, std::int32_t s)
{
    // With a single row or column both ends are index 0, and the same pixel is merely tested
    // twice.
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

// The order of the checks matters: the sizes come first because the corner test uses dims - 1, and
// the affine's own check comes before its elements are used for positions and the inverse.
PlacementStatus describeVolume(const VolumeWorldGrid& grid, VolumeFrame& frame)
{
    for (int k = 0; k < kAxes; ++k)
        if (grid.dims[k] < 1)
            return PlacementStatus::failed(
                PlacementProblem::kVolumeSize,
                formatMessage("the volume is %d x %d x %d voxels", grid.dims[0], grid.dims[1], grid.dims[2]));

    const NiftiAffineCheck check = checkNiftiAffine(grid.lps);
    if (!check.ok())
        return PlacementStatus::failed(problemOf(check.kind()), check.reason());

    if (!volumeWithinReach(grid))
        return PlacementStatus::failed(
            PlacementProblem::kAffineOutOfRange,
            formatMessage("the affine places voxels more than %.0e mm from the origin", kLargestCoordinate));

    VolumeFrame measured;
    if (!invert(grid.lps, measured.inverse))
        return PlacementStatus::failed(PlacementProblem::kAffineSingular,
                                       "the affine's axes are too short to be inverted");
    for (int k = 0; k < kAxes; ++k) {
        measured.dims[k] = grid.dims[k];
        const Vector3 column = columnOf(grid.lps, k);
        // A column of the affine is the world displacement for one step of that index: (0, -3, 4)
        // gives a step of 5 mm and the axis (0, -0.6, 0.8). The division below cannot meet a zero
        // step, since a zero column makes the determinant zero and invert has refused it.
        measured.step[k] = std::hypot(column.x, column.y, column.z);
        measured.axis[k] = (1.0 / measured.step[k]) * column;
    }
    measured.lps = grid.lps;
    frame = measured;
    return PlacementStatus();
}

// Index (0, 0, 0) gives the fourth column itself, which is therefore the centre of the first
// voxel.
Vector3 worldOfVoxel(const NiftiAffine& lps, const VoxelCoordinates& index)
{
    const auto& m = lps.m;
    double world[kAxes];
    for (int row = 0; row < kAxes; ++row)
        world[row] = m[row][0] * index[0] + m[row][1] * index[1] + m[row][2] * index[2] + m[row][kTranslation];
    return {world[0], world[1], world[2]};
}

// Leaves the translation out, since it cancels between two positions. With 2 mm voxels along x, a
// displacement of (3, 0, 0) is 1.5 steps of the first axis; results are neither rounded nor
// clamped to the grid.
VoxelCoordinates voxelDisplacement(const VolumeFrame& frame, const Vector3& displacement)
{
    VoxelCoordinates index;
    for (int row = 0; row < kAxes; ++row)
        index[row] = frame.inverse[row][0] * displacement.x + frame.inverse[row][1] * displacement.y +
            frame.inverse[row][2] * displacement.z;
    return index;
}

VoxelCoordinates voxelOfWorld(const VolumeFrame& frame, const Vector3& world)
{
    // The translation has to come off before the inverse is applied, undoing worldOfVoxel in
    // reverse order.
    const Vector3 origin = columnOf(frame.lps, kTranslation);
    return voxelDisplacement(frame, world - origin);
}

PlacementStatus describeReference(const ReferenceGrid& grid, ReferenceFrame& frame)
{
    // Tested before the cast, so that the count and every file index fit in 32 bits.
    if (grid.positions.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return degenerate("the reference holds too many files");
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
    // Both vectors are unit by now, so the dot product is the cosine of their angle; its absolute
    // value treats angles above and below 90 degrees alike.
    const double cosine = dot(measured.rowDirection, measured.columnDirection);
    if (std::fabs(cosine) > kShearTolerance)
        return degenerate(formatMessage("the reference's row and column cosines are not perpendicular "
                                        "(|cosine| %.2g, more than %.0e)",
                                        std::fabs(cosine), kShearTolerance));
    // The small angle error still allowed makes the product slightly shorter than 1, hence the
    // rescaling. Swapping the operands would reverse the normal.
    const Vector3 normal = cross(measured.rowDirection, measured.columnDirection);
    measured.normal = (1.0 / length(normal)) * normal;

    measured.rows = grid.rows;
    measured.columns = grid.columns;
    measured.fileCount = fileCount;
    measured.rowSpacing = grid.pixelSpacing[0];
    measured.columnSpacing = grid.pixelSpacing[1];
    // This loop has to follow the assignments above, because pixelCentre reads the directions and
    // spacings from measured.
    for (std::int32_t s = 0; s < fileCount; ++s) {
        if (!referenceWithinReach(grid, measured, s)) {
            const Vector3& p = grid.positions[s];
            return degenerate(formatMessage("reference file %d at (%g, %g, %g) has pixels more than %.0e mm "
                                            "from the origin, or a position that is not a number",
                                            s, p.x, p.y, p.z, kLargestCoordinate));
        }
    }
    frame = measured;
    return PlacementStatus();
}

// The column index moves along the row direction and the row index down the column direction. With
// 0.5 mm between rows and 0.8 mm between columns, pixel (2, 3) lies 2.4 mm along the row and 1 mm
// down the column from the file's position.
Vector3 pixelCentre(const ReferenceGrid& grid, const ReferenceFrame& frame, std::int32_t s, std::int32_t i,
                    std::int32_t j)
{
    return grid.positions[s] + (j * frame.columnSpacing) * frame.rowDirection +
        (i * frame.rowSpacing) * frame.columnDirection;
}

PlacementStatus describeGrids(const VolumeWorldGrid& volumeGrid, const ReferenceGrid& referenceGrid,
                              VolumeFrame& volume, ReferenceFrame& reference)
{
    // When the reference is refused afterwards, volume has already been filled, so callers must go
    // by the status and not by the frames.
    const PlacementStatus status = describeVolume(volumeGrid, volume);
    if (!status.ok())
        return status;
    return describeReference(referenceGrid, reference);
}

// The world-to-index mapping is affine, so one step per column and one per row serve all files,
// and only the origins are kept per file. The grid must be the one reference was measured from, as
// fileCount bounds the reads of its positions.
PlacementStatus referenceInVoxels(const VolumeFrame& volume, const ReferenceGrid& grid, const ReferenceFrame& reference,
                                  ReferenceInVoxels& result)
{
    try {
        result.fileOrigins.resize(static_cast<std::size_t>(reference.fileCount));
    } catch (const std::bad_alloc&) {
        return PlacementStatus::failed(PlacementProblem::kOutOfMemory, "out of memory for the reference's positions");
    }
    for (std::int32_t s = 0; s < reference.fileCount; ++s)
        result.fileOrigins[s] = voxelOfWorld(volume, grid.positions[s]);
    // Steps are displacements and must not go through voxelOfWorld, which would subtract the
    // volume's origin from them.
    result.columnStep = voxelDisplacement(volume, reference.columnSpacing * reference.rowDirection);
    result.rowStep = voxelDisplacement(volume, reference.rowSpacing * reference.columnDirection);
    return PlacementStatus();
}

}  // namespace slicegraft
