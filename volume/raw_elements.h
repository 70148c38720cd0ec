#ifndef SLICEGRAFT_VOLUME_RAW_ELEMENTS_H
#define SLICEGRAFT_VOLUME_RAW_ELEMENTS_H

#include <cstddef>

namespace slicegraft {

// The raw elements of an image file as they are read: their bytes reversed
// from the file's byte order, and the Analyze types made voxels.

// Byte reversal in place: b0 b1 becomes b1 b0, b0 b1 b2 b3 becomes b3 b2 b1 b0.
void swap2(void* value);
void swap4(void* value);

// The same reversal applied to each of count consecutive values, which need
// not be aligned.
void swapEach2(void* values, std::size_t count);
void swapEach4(void* values, std::size_t count);

// Exact conversions of count raw image elements, which need not be aligned,
// into single-precision voxels. raw and voxels must not overlap.
void convertUnsignedBytes(const void* raw, std::size_t count, float* voxels);
void convertSignedShorts(const void* raw, std::size_t count, float* voxels);

}  // namespace slicegraft

#endif
