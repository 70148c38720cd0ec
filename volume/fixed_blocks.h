#ifndef SLICEGRAFT_VOLUME_FIXED_BLOCKS_H
#define SLICEGRAFT_VOLUME_FIXED_BLOCKS_H

#include <cstddef>
#include <type_traits>

// Elements per block of a pass over the voxels.
constexpr std::size_t kPassBlockLength = 1024;

// Runs step(start, length) over [0, count) as whole blocks of kPassBlockLength
// elements, then once over the rest (possibly empty). For the whole blocks the
// length is a compile-time constant, which is what lets the compiler's cheapest
// vectoriser setting (the one of -O2) vectorise the step's loop. Every element
// is still handled in index order, by the same expression, so the results do
// not depend on whether the loop was vectorised.
template <typename Step>
inline void forEachFixedBlock(std::size_t count, Step step)
{
    std::size_t start = 0;
    for (; count - start >= kPassBlockLength; start += kPassBlockLength)
        step(start, std::integral_constant<std::size_t, kPassBlockLength>());
    step(start, count - start);
}

#endif
