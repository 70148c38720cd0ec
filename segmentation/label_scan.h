#ifndef SLICEGRAFT_SEGMENTATION_LABEL_SCAN_H
#define SLICEGRAFT_SEGMENTATION_LABEL_SCAN_H

#include <cstdint>
#include <string>
#include <vector>

#include "segmentation/segmentation_status.h"
#include "volume/slice_source.h"

namespace slicegraft {

// The label values (other than the background 0) that the volume holds, in
// increasing order, from one pass over it. Fails (NotLabels) at the first
// voxel that is not finite, not whole, negative or above kLargestLabel,
// naming it and its value; with NoLabels for a volume of 0 alone; and
// (SourceFailed) as the source does.
SegmentationStatus scanLabels(SliceSource& volume, std::vector<std::uint32_t>& labels);

// "(x X, y Y, z Z)", the voxel as the refusals name it.
std::string voxelPlace(std::int32_t x, std::int32_t y, std::int32_t z);

}  // namespace slicegraft

#endif
