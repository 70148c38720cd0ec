#ifndef SLICEGRAFT_VOLUME_NEAREST_INDICES_H
#define SLICEGRAFT_VOLUME_NEAREST_INDICES_H

#include <cstdint>
#include <vector>

namespace slicegraft {

// Source index along one axis for each of the targetSize target indices of a
// nearest-neighbour resample: i*(sourceSize/targetSize) + 0.5, in double
// precision, truncated and kept below sourceSize. It depends on nothing but
// the axis, so one table per axis replaces the computation per voxel. Both
// sizes must be positive; the table is allocated (std::bad_alloc may leave).
std::vector<std::int32_t> nearestSourceIndices(std::int32_t sourceSize, std::int32_t targetSize);

}  // namespace slicegraft

#endif
