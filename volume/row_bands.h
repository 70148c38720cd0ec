#ifndef SLICEGRAFT_VOLUME_ROW_BANDS_H
#define SLICEGRAFT_VOLUME_ROW_BANDS_H

#include <algorithm>
#include <cstdint>

#include "volume/slice_buffer.h"
#include "volume/slice_source.h"

namespace slicegraft {

// A slice is read and converted a band of whole rows at a time: the band's
// raw elements, its voxels and the words made of them then stay in the
// processor's cache from one step to the next, where a whole slice (a
// megabyte of voxels at 512 x 512) would go out to memory and back at every
// step. This many voxels at most, but at least one row.
constexpr std::int64_t kBandVoxels = 16384;

inline std::int32_t rowsPerBand(const VolumeGrid& grid)
{
    const std::int64_t rows = grid.dims[0] > 0 ? kBandVoxels / grid.dims[0] : 1;
    return static_cast<std::int32_t>(std::max<std::int64_t>(1, std::min<std::int64_t>(rows, grid.dims[1])));
}

// step(RowSpan) for each band of slice z, from the first row on; stops at the
// first step that fails and gives its status.
template <typename Step> VolumeStatus forEachBand(const VolumeGrid& grid, std::int32_t z, Step step)
{
    const std::int32_t band = rowsPerBand(grid);
    for (std::int32_t first = 0; first < grid.dims[1]; first += band) {
        const VolumeStatus status = step(RowSpan{z, first, std::min(band, grid.dims[1] - first)});
        if (!status)
            return status;
    }
    return VolumeStatus();
}

// buffer made to hold one band of grid; fails (OutOfMemory, with the band's
// size) when the memory cannot be had.
VolumeStatus allocateBand(const VolumeGrid& grid, SliceBuffer& buffer);

}  // namespace slicegraft

#endif
