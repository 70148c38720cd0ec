#ifndef SLICEGRAFT_GEOMETRY_GRID_MATCH_H
#define SLICEGRAFT_GEOMETRY_GRID_MATCH_H

#include <string>

#include "geometry/placement_grids.h"
#include "geometry/slice_axes.h"

namespace slicegraft {

// Whether the volume's voxel centres are the reference's pixel centres.
enum class GridMatchOutcome {
    kSameGrid,
    kOtherSizes,  // the volume's sizes along the reference's directions are not its columns, rows, files
    kOffGrid,     // a pixel centre lies further than kVoxelTolerance from its voxel's centre
};

struct GridMatch {
    PlacementStatus status;  // a refusal of the affine or the reference; then nothing below counts
    GridMatchOutcome outcome = GridMatchOutcome::kOffGrid;
    std::string difference;  // how the grids differ, in words; empty for kSameGrid
    // The volume axes under the reference's column, row and file indices
    // (axes.slice is the file axis): pixel (row i, column j) of file s is
    // voxelOfPixel(axes, dims, s, i, j). Always the closest assignment; it
    // is the grid's own only for kSameGrid.
    SliceAxes axes;
    // The largest distance, in voxel steps along any volume axis, between a
    // pixel centre and its voxel's centre (once the sizes agree).
    double largestDeviation = 0.0;

    bool sameGrid() const { return status.ok() && outcome == GridMatchOutcome::kSameGrid; }
};

// The axes are assigned by direction (closestSliceAxes, with the direction
// from the first file's position to the last one's as the file direction,
// or the normal for a single file); the sizes must agree; then every file's
// four corner pixels must lie within kVoxelTolerance of their voxels' centres.
// The distance is an affine function of (i, j) within a file, so it is
// largest at a corner: checking the corners of every file checks every pixel.
GridMatch matchReferenceGrid(const VolumeWorldGrid& volume, const ReferenceGrid& reference);

}  // namespace slicegraft

#endif
