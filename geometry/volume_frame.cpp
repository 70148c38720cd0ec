/*
 * Checks a volume's size and its index-to-world affine, then measures what is needed to go the
 * other way. describeVolume runs the checks in an order where each relies on the ones before it,
 * and fills a VolumeFrame when they all pass. worldOfVoxel applies the affine forwards.
 * voxelOfWorld and voxelDisplacement go backwards with the inverse that describeVolume stored, so
 * they need a frame it has filled.
 */
#include "geometry/volume_frame.h"

#include <cmath>

#include "common/console_messages.h"
#include "geometry/placement_limits.h"

namespace slicegraft {

namespace {

constexpr int kAxes = 3;
constexpr int kTranslation = 3;  // the affine's fourth column
constexpr int kCorners = 8;

// The kNone case leaves the switch and returns kNone, which would read as no problem;
// describeVolume calls this only after a check that is not ok.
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
bool withinReach(const VolumeWorldGrid& grid)
{
    // The bits of corner choose an end of each axis: corner 5 is binary 101, so axes 0 and 2 take
    // their last voxel and axis 1 takes index 0.
    for (int corner = 0; corner < kCorners; ++corner) {
        VoxelCoordinates index;
        for (int k = 0; k < kAxes; ++k)
            index[k] = (corner >> k & 1) != 0 ? grid.dims[k] - 1.0 : 0.0;
        const Vector3 world = worldOfVoxel(grid.lps, index);
        // The comparison is negated so that a NaN, for which <= is false, counts as out of reach.
        for (int k = 0; k < kAxes; ++k)
            if (!(std::fabs(worldComponent(world, k)) <= kLargestCoordinate))
                return false;
    }
    return true;
}

// The inverse of the 3x3 part by its adjugate; false when it is not finite.
bool invert(const NiftiAffine& affine, double inverse[3][3])
{
    // c00, c01 and c02 are the cofactors of the first row. They give the determinant and, divided
    // by it, the first column of the inverse.
    const auto& m = affine.m;
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double determinant = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    inverse[0][0] = c00 / determinant;
    inverse[1][0] = c01 / determinant;
    inverse[2][0] = c02 / determinant;
    inverse[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / determinant;
    inverse[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / determinant;
    inverse[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / determinant;
    inverse[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / determinant;
    inverse[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / determinant;
    inverse[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / determinant;
    // A zero determinant is caught here, since dividing by it leaves infinities or NaNs. This can
    // happen with independent axes too: three perpendicular axes of length 1e-120 have a
    // determinant of 1e-360, which underflows to 0.
    for (int row = 0; row < kAxes; ++row)
        for (int column = 0; column < kAxes; ++column)
            if (!std::isfinite(inverse[row][column]))
                return false;
    return true;
}

}  // namespace

PlacementStatus describeVolume(const VolumeWorldGrid& grid, VolumeFrame& frame)
{
    // Sizes come first because withinReach takes dims - 1 as the last index, which a size of 0
    // would turn into -1.
    for (int k = 0; k < kAxes; ++k)
        if (grid.dims[k] < 1)
            return PlacementStatus::failed(
                PlacementProblem::kVolumeSize,
                formatMessage("the volume is %d x %d x %d voxels", grid.dims[0], grid.dims[1], grid.dims[2]));

    const NiftiAffineCheck check = checkNiftiAffine(grid.lps);
    if (!check.ok())
        return PlacementStatus::failed(problemOf(check.kind()), check.reason());

    if (!withinReach(grid))
        return PlacementStatus::failed(
            PlacementProblem::kAffineOutOfRange,
            formatMessage("the affine places voxels more than %.0e mm from the origin", kLargestCoordinate));

    // Filled apart and copied at the end, so a refusal leaves the caller's frame as it was.
    VolumeFrame measured;
    if (!invert(grid.lps, measured.inverse))
        return PlacementStatus::failed(PlacementProblem::kAffineSingular,
                                       "the affine's axes are too short to be inverted");
    for (int k = 0; k < kAxes; ++k) {
        measured.dims[k] = grid.dims[k];
        const Vector3 column = columnOf(grid.lps, k);
        // The length of column k is the distance between neighbouring voxel centres on that axis:
        // (0, 3, 4) gives step 5 and axis (0, 0.6, 0.8). The division below cannot meet a zero
        // step, because a zero column has no finite inverse and was refused above.
        measured.step[k] = std::hypot(column.x, column.y, column.z);
        measured.axis[k] = (1.0 / measured.step[k]) * column;
    }
    measured.lps = grid.lps;
    frame = measured;
    return PlacementStatus();
}

Vector3 worldOfVoxel(const NiftiAffine& lps, const VoxelCoordinates& index)
{
    const auto& m = lps.m;
    double world[kAxes];
    for (int row = 0; row < kAxes; ++row)
        world[row] = m[row][0] * index[0] + m[row][1] * index[1] + m[row][2] * index[2] + m[row][kTranslation];
    return {world[0], world[1], world[2]};
}

// Leaves the translation out, as a difference of two positions does not depend on the origin. With
// perpendicular axes of step 2, moving 3 mm along one of them gives 1.5 voxels.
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
    // The fourth column is the world position of voxel (0, 0, 0); it must come off before the
    // inverse of the 3x3 part applies.
    const Vector3 origin = columnOf(frame.lps, kTranslation);
    return voxelDisplacement(frame, world - origin);
}

}  // namespace slicegraft
