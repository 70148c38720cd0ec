#ifndef SLICEGRAFT_GEOMETRY_WORLD_RESAMPLING_H
#define SLICEGRAFT_GEOMETRY_WORLD_RESAMPLING_H

#include <cstdint>
#include <vector>

#include "geometry/placement_frames.h"
#include "geometry/placement_grids.h"
#include "geometry/slice_axes.h"

namespace slicegraft {

// The volume resampled onto the reference's grid by world position, nearest
// neighbour: each reference pixel (row i, column j) of file s takes the
// voxel whose centre is nearest to the pixel's centre, or none when that
// centre lies outside the volume.

// An index along one axis that lies outside the volume.
constexpr std::int32_t kOutsideVolume = -1;

// The nearest whole index to coordinate q on an axis of size voxels:
// floor(q + 0.5 + kVoxelTolerance). A q halfway between two centres, or
// within kVoxelTolerance of halfway, goes to the higher index (half up, as
// -r's index tables round). The volume thus covers q from -0.5 - kVoxelTolerance
// up to, not including, size - 0.5 - kVoxelTolerance; anything else, NaN
// included, is kOutsideVolume.
std::int32_t nearestVoxelIndex(double q, std::int32_t size);

struct ResampledVoxel {
    bool inside = false;  // false: the pixel takes the low end of the intensity map
    VoxelIndex voxel;     // meaningful when inside
};

struct WorldResampling {
    PlacementStatus status;                             // a refusal; then nothing below counts
    std::int32_t dims[3] = {0, 0, 0};                   // the volume's
    std::int32_t rows = 0, columns = 0, fileCount = 0;  // the reference's

    // True when each volume index depends on one reference index only: the
    // volume's axes are parallel to the reference's rows, columns and file
    // direction, to within kParallelTolerance voxel steps over the whole grid.
    // Then pixel (s, i, j) is voxel index columnIndex[j] on columnAxis,
    // rowIndex[i] on rowAxis and fileIndex[s] on fileAxis, and outside when
    // any of the three is kOutsideVolume. With fileAxis 2, file s draws on
    // volume slice fileIndex[s] alone.
    bool parallel = false;
    int columnAxis = 0, rowAxis = 1, fileAxis = 2;
    std::vector<std::int32_t> columnIndex, rowIndex, fileIndex;

    // Otherwise each pixel's centre in index coordinates, rounded along each
    // axis by nearestVoxelIndex.
    ReferenceInVoxels grid;
};

// Refuses what describeVolume and describeReference refuse, and tables or
// positions that memory cannot hold.
WorldResampling planWorldResampling(const VolumeWorldGrid& volume, const ReferenceGrid& reference);

// Pixel (row i, column j) of file s, within the reference's sizes, of a plan
// without a refusal: from the tables when parallel, else from its position.
ResampledVoxel resampledVoxel(const WorldResampling& plan, std::int32_t s, std::int32_t i, std::int32_t j);

}  // namespace slicegraft

#endif
