/*
 * Decides whether a volume already lies on the reference's pixel grid, so that pixels and voxels
 * correspond one to one. matchReferenceGrid describes both grids, pairs their axes by direction,
 * compares sizes and finally measures how far corner pixels lie from their voxels. Each stage
 * depends on the one before and returns early when it settles the answer. A refusal is reported
 * through status, apart from the outcome, which then still holds its default.
 */
#include "geometry/grid_match.h"

#include <cmath>
#include <limits>

#include "common/console_messages.h"
#include "geometry/placement_frames.h"
#include "geometry/placement_grids.h"

namespace slicegraft {

namespace {

constexpr int kAxes = 3;
constexpr double kNowhere = std::numeric_limits<double>::infinity();

// The worst corner found so far, with the file, row, column and voxel that the message names. Zero
// steps at the start means that a perfect match leaves it untouched.
struct Deviation {
    double steps = 0.0;
    std::int32_t file = 0, row = 0, column = 0;
    VoxelIndex voxel;
};

// The direction in which the file index runs: from the first file to the last.
Vector3 fileDirection(const ReferenceGrid& grid, const ReferenceFrame& frame)
{
    // The positions must not be empty here. A single file, or first and last files at one
    // position, gives a zero run without direction, so the normal stands in.
    const Vector3 run = grid.positions.back() - grid.positions.front();
    return length(run) > 0.0 ? run : frame.normal;
}

bool sizesAgree(const SliceAxes& axes, const std::int32_t dims[3], const ReferenceFrame& frame)
{
    // Sizes are looked up through the assigned axes, because the volume may store its axes in
    // another order than the reference. Whether an axis is reversed does not matter for its size.
    return dims[axes.column.volumeAxis] == frame.columns && dims[axes.row.volumeAxis] == frame.rows &&
        dims[axes.slice.volumeAxis] == frame.fileCount;
}

std::string sizeDifference(const SliceAxes& axes, const std::int32_t dims[3], const ReferenceFrame& frame)
{
    return formatMessage("along the reference's columns, rows and files the volume has %d, %d and %d voxels, "
                         "not %d, %d and %d",
                         dims[axes.column.volumeAxis], dims[axes.row.volumeAxis], dims[axes.slice.volumeAxis],
                         frame.columns, frame.rows, frame.fileCount);
}

// The pixel that lies furthest from its voxel's centre, over every file's corners.
Deviation largestDeviation(const SliceAxes& axes, const std::int32_t dims[3], const ReferenceFrame& frame,
                           const ReferenceInVoxels& grid)
{
    // With a single row or column both entries are 0, and the same corner is just measured twice.
    const std::int32_t rows[2] = {0, frame.rows - 1};
    const std::int32_t columns[2] = {0, frame.columns - 1};
    Deviation worst;
    for (std::int32_t s = 0; s < frame.fileCount; ++s) {
        for (std::int32_t i : rows) {
            for (std::int32_t j : columns) {
                const VoxelCoordinates q = grid.at(s, i, j);
                const VoxelIndex voxel = voxelOfPixel(axes, dims, s, i, j);
                // Each axis is judged by itself: a pixel off by 0.3 steps on one axis and 0.4 on
                // another counts as 0.4, not as the combined distance of 0.5.
                for (int k = 0; k < kAxes; ++k) {
                    // A coordinate that is not a number (from steps too short
                    // for any position) is as far as can be.
                    const double distance = std::fabs(q[k] - voxel.index[k]);
                    // Comparisons with NaN are false, so without this replacement such a
                    // coordinate would go unnoticed and the grids could pass as equal. Infinity
                    // exceeds any finite tolerance.
                    const double steps = std::isnan(distance) ? kNowhere : distance;
                    // The strict comparison keeps the first of several equally distant corners.
                    if (steps > worst.steps)
                        worst = {steps, s, i, j, voxel};
                }
            }
        }
    }
    return worst;
}

}  // namespace

GridMatch matchReferenceGrid(const VolumeWorldGrid& volumeGrid, const ReferenceGrid& referenceGrid)
{
    GridMatch match;
    VolumeFrame volume;
    ReferenceFrame reference;
    match.status = describeGrids(volumeGrid, referenceGrid, volume, reference);
    if (!match.status.ok())
        return match;

    match.axes = closestSliceAxes(volume.axis, reference.rowDirection, reference.columnDirection,
                                  fileDirection(referenceGrid, reference));
    // The sizes must agree before pixels are paired with voxels, since otherwise a corner pixel
    // could have no voxel of its own. The axes are already stored and stay available in this
    // outcome.
    if (!sizesAgree(match.axes, volume.dims, reference)) {
        match.outcome = GridMatchOutcome::kOtherSizes;
        match.difference = sizeDifference(match.axes, volume.dims, reference);
        return match;
    }

    ReferenceInVoxels inVoxels;
    match.status = referenceInVoxels(volume, referenceGrid, reference, inVoxels);
    if (!match.status.ok())
        return match;
    const Deviation worst = largestDeviation(match.axes, volume.dims, reference, inVoxels);
    match.largestDeviation = worst.steps;
    // A deviation of exactly the tolerance still counts as the same grid.
    if (worst.steps <= kVoxelTolerance) {
        match.outcome = GridMatchOutcome::kSameGrid;
        return match;
    }
    match.outcome = GridMatchOutcome::kOffGrid;
    match.difference = formatMessage("pixel (row %d, column %d) of reference file %d lies %.3g voxel steps from "
                                     "the centre of voxel (%d, %d, %d), more than %g",
                                     worst.row, worst.column, worst.file, worst.steps, worst.voxel.index[0],
                                     worst.voxel.index[1], worst.voxel.index[2], kVoxelTolerance);
    return match;
}

}  // namespace slicegraft
