/*
 * Plans which voxel each reference pixel takes and answers that question pixel by pixel.
 * planWorldResampling expresses the reference in voxel coordinates, then looks for the case where
 * each volume axis follows a single reference index. There it rounds once per column, row and file
 * into three tables; otherwise resampledVoxel rounds each pixel's own position. Both ways round
 * through nearestVoxelIndex.
 */
#include "geometry/world_resampling.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/placement_frames.h"
#include "geometry/placement_grids.h"

namespace slicegraft {

namespace {

constexpr int kAxes = 3;
constexpr double kHalf = 0.5;

// Compares magnitudes, so (0.5, -0.9, 0.1) gives 1; on a tie the lower axis stays.
int largestComponent(const VoxelCoordinates& q)
{
    int largest = 0;
    for (int k = 1; k < kAxes; ++k)
        if (std::fabs(q[k]) > std::fabs(q[largest]))
            largest = k;
    return largest;
}

// How far file origins spread along volume axis k.
double fileSpread(const ReferenceInVoxels& grid, int k)
{
    // Takes the extremes over all files, so their order does not matter. The list must not be
    // empty, as both iterators are dereferenced.
    const auto compare = [k](const VoxelCoordinates& a, const VoxelCoordinates& b) { return a[k] < b[k]; };
    const auto bounds = std::minmax_element(grid.fileOrigins.begin(), grid.fileOrigins.end(), compare);
    return (*bounds.second)[k] - (*bounds.first)[k];
}

// Whether index k of the volume moves, over the whole grid, by at most
// kParallelTolerance with the reference indices other than its own.
bool followsOneIndex(const WorldResampling& plan, int k)
{
    // Adds up the largest shift each foreign index can cause. A column step of 0.00001 on a
    // foreign axis over 513 columns adds 0.00512 voxels.
    double drift = 0.0;
    if (k != plan.columnAxis)
        drift += std::fabs(plan.grid.columnStep[k]) * (plan.columns - 1);
    if (k != plan.rowAxis)
        drift += std::fabs(plan.grid.rowStep[k]) * (plan.rows - 1);
    if (k != plan.fileAxis)
        drift += fileSpread(plan.grid, k);
    return drift <= kParallelTolerance;  // false for NaN
}

bool findParallelAxes(WorldResampling& plan)
{
    plan.columnAxis = largestComponent(plan.grid.columnStep);
    plan.rowAxis = largestComponent(plan.grid.rowStep);
    if (plan.columnAxis == plan.rowAxis)
        return false;
    // The axes 0, 1 and 2 sum to 3, so what remains is the unused one: columns on 0 and rows on 2
    // leave 1. This holds only for two different axes, hence the return above.
    plan.fileAxis = kAxes - plan.columnAxis - plan.rowAxis;
    for (int k = 0; k < kAxes; ++k)
        if (!followsOneIndex(plan, k))
            return false;
    return true;
}

void fillTables(WorldResampling& plan)
{
    // Positions start from pixel (0, 0) of the first file; the drift along the other indices,
    // already found to be within tolerance, is dropped.
    const VoxelCoordinates& origin = plan.grid.fileOrigins[0];
    const int c = plan.columnAxis;
    const int r = plan.rowAxis;
    const int f = plan.fileAxis;
    plan.columnIndex.resize(plan.columns);
    for (std::int32_t j = 0; j < plan.columns; ++j)
        plan.columnIndex[j] = nearestVoxelIndex(origin[c] + j * plan.grid.columnStep[c], plan.dims[c]);
    plan.rowIndex.resize(plan.rows);
    for (std::int32_t i = 0; i < plan.rows; ++i)
        plan.rowIndex[i] = nearestVoxelIndex(origin[r] + i * plan.grid.rowStep[r], plan.dims[r]);
    plan.fileIndex.resize(plan.fileCount);
    for (std::int32_t s = 0; s < plan.fileCount; ++s)
        plan.fileIndex[s] = nearestVoxelIndex(plan.grid.fileOrigins[s][f], plan.dims[f]);
}

}  // namespace

std::int32_t nearestVoxelIndex(double q, std::int32_t size)
{
    const double shifted = q + kHalf + kVoxelTolerance;
    // Checked before the cast, since converting a double beyond the integer's range is undefined.
    // On an axis of 10 voxels, q = 2.5 gives 3, -0.5 gives 0, and 9.5 is outside.
    if (!(shifted >= 0.0 && shifted < static_cast<double>(size)))
        return kOutsideVolume;
    return static_cast<std::int32_t>(std::floor(shifted));
}

WorldResampling planWorldResampling(const VolumeWorldGrid& volumeGrid, const ReferenceGrid& referenceGrid)
{
    WorldResampling plan;
    VolumeFrame volume;
    ReferenceFrame reference;
    plan.status = describeGrids(volumeGrid, referenceGrid, volume, reference);
    if (!plan.status.ok())
        return plan;
    plan.status = referenceInVoxels(volume, referenceGrid, reference, plan.grid);
    if (!plan.status.ok())
        return plan;

    // The sizes must be set before the next steps: findParallelAxes multiplies by rows and
    // columns, and fillTables rounds against dims.
    for (int k = 0; k < kAxes; ++k)
        plan.dims[k] = volume.dims[k];
    plan.rows = reference.rows;
    plan.columns = reference.columns;
    plan.fileCount = reference.fileCount;
    plan.parallel = findParallelAxes(plan);
    // The failed search may have left two equal axes, so the defaults are put back. The tables
    // stay empty.
    if (!plan.parallel) {
        plan.columnAxis = 0;
        plan.rowAxis = 1;
        plan.fileAxis = 2;
        return plan;
    }
    try {
        fillTables(plan);
    } catch (const std::bad_alloc&) {
        // parallel remains true here while tables may be missing, so callers must look at status
        // before using the plan.
        plan.status =
            PlacementStatus::failed(PlacementProblem::kOutOfMemory, "out of memory for the resampling tables");
    }
    return plan;
}

ResampledVoxel resampledVoxel(const WorldResampling& plan, std::int32_t s, std::int32_t i, std::int32_t j)
{
    ResampledVoxel result;
    if (plan.parallel) {
        // The three axes are distinct, so these lines set all of the index. With columns on 0,
        // rows on 2 and files on 1, it is (columnIndex[j], fileIndex[s], rowIndex[i]).
        result.voxel.index[plan.columnAxis] = plan.columnIndex[j];
        result.voxel.index[plan.rowAxis] = plan.rowIndex[i];
        result.voxel.index[plan.fileAxis] = plan.fileIndex[s];
    } else {
        const VoxelCoordinates q = plan.grid.at(s, i, j);
        for (int k = 0; k < kAxes; ++k)
            result.voxel.index[k] = nearestVoxelIndex(q[k], plan.dims[k]);
    }
    result.inside = result.voxel.index[0] != kOutsideVolume && result.voxel.index[1] != kOutsideVolume &&
        result.voxel.index[2] != kOutsideVolume;
    return result;
}

}  // namespace slicegraft
