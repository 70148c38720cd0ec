#ifndef SLICEGRAFT_VOLUME_BYTE_SWAP_H
#define SLICEGRAFT_VOLUME_BYTE_SWAP_H

#include <cstddef>

namespace slicegraft {

// Byte reversal in place: b0 b1 becomes b1 b0, b0 b1 b2 b3 becomes b3 b2 b1 b0.
void swap2(void* value);
void swap4(void* value);

// The same reversal applied to each of count consecutive values, which need
// not be aligned.
void swapEach2(void* values, std::size_t count);
void swapEach4(void* values, std::size_t count);

}  // namespace slicegraft

#endif
