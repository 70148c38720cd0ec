#ifndef SLICEGRAFT_VOLUME_ELEMENT_CONVERSION_H
#define SLICEGRAFT_VOLUME_ELEMENT_CONVERSION_H

#include <cstddef>

namespace slicegraft {

// Exact conversions of count raw image elements, which need not be aligned,
// into single-precision voxels. raw and voxels must not overlap.
void convertUnsignedBytes(const void* raw, std::size_t count, float* voxels);
void convertSignedShorts(const void* raw, std::size_t count, float* voxels);

}  // namespace slicegraft

#endif
