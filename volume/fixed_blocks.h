#ifndef SLICEGRAFT_VOLUME_FIXED_BLOCKS_H
#define SLICEGRAFT_VOLUME_FIXED_BLOCKS_H

#include <cstddef>
#include <type_traits>

namespace slicegraft {

// Elements per block of a pass over the voxels.
constexpr std::size_t kPassBlockLength = 1024;

// Runs step(start, length) over [0, count) as whole blocks of kPassBlockLength
// elements, then once over the rest (possibly empty). For the whole blocks the
// length is a compile-time constant, which is what lets the compiler's cheapest
// vectoriser setting (the one of -O2) vectorise the step's loop. Every element
// is still handled in index order, by the same expression, so the results do
// not depend on whether the loop was vectorised.
template <typename Step> inline void forEachFixedBlock(std::size_t count, Step step)
{
    std::size_t start = 0;
    for (; count - start >= kPassBlockLength; start += kPassBlockLength)
        step(start, std::integral_constant<std::size_t, kPassBlockLength>());
    step(start, count - start);
}

// A function that runs such passes can carry this: the compiler then builds an
// AVX2 copy of it beside the baseline one, and the program picks the copy at
// load time on a processor that has AVX2. The same operations on wider
// vectors (no fused multiply-add: that is another feature), so the same results.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define SLICEGRAFT_WIDE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SLICEGRAFT_WIDE_VECTOR_CLONES
#endif

// Only the function that carries the clones is built twice: a helper it calls
// out of line runs in the baseline instruction set. Its helpers carry this.
#if defined(__GNUC__)
#define SLICEGRAFT_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define SLICEGRAFT_ALWAYS_INLINE inline
#endif

}  // namespace slicegraft

#endif
