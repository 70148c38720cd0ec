/*
 * Reverses the bytes of 2- and 4-byte values in place and widens 8- and 16-bit integers to floats.
 * The array swaps apply the single-value swap at each stride, and both conversions run one
 * template over the blocks that forEachFixedBlock hands out. No function keeps state or checks its
 * pointers, so the caller vouches for count. The conversions take elements in host byte order, so
 * shorts in the other order have to go through swapEach2 first.
 */
#include "volume/raw_elements.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "volume/fixed_blocks.h"

namespace slicegraft {

void swap2(void* value)
{
    unsigned char* bytes = static_cast<unsigned char*>(value);
    std::swap(bytes[0], bytes[1]);
}

void swap4(void* value)
{
    unsigned char* bytes = static_cast<unsigned char*>(value);
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
}

void swapEach2(void* values, std::size_t count)
{
    unsigned char* bytes = static_cast<unsigned char*>(values);
    for (std::size_t i = 0; i < count; ++i)
        swap2(bytes + 2 * i);
}

void swapEach4(void* values, std::size_t count)
{
    unsigned char* bytes = static_cast<unsigned char*>(values);
    for (std::size_t i = 0; i < count; ++i)
        swap4(bytes + 4 * i);
}

// These stay out of line: the restrict qualifiers that spare the vectorised
// loops a run-time overlap check are lost when the loops are inlined into a
// caller.

namespace {

template <typename Element>
void convertElements(const unsigned char* __restrict raw, std::size_t count, float* __restrict voxels)
{
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        for (std::size_t i = 0; i < length; ++i) {
            Element element;
            // The copy reads an element at any address without breaking alignment or aliasing
            // rules. A float's 24-bit significand holds every 8- and 16-bit integer, so the cast
            // below never rounds.
            std::memcpy(&element, raw + (start + i) * sizeof element, sizeof element);
            voxels[start + i] = static_cast<float>(element);
        }
    });
}

}  // namespace

SLICEGRAFT_WIDE_VECTOR_CLONES
void convertUnsignedBytes(const void* __restrict raw, std::size_t count, float* __restrict voxels)
{
    convertElements<std::uint8_t>(static_cast<const unsigned char*>(raw), count, voxels);
}

SLICEGRAFT_WIDE_VECTOR_CLONES
void convertSignedShorts(const void* __restrict raw, std::size_t count, float* __restrict voxels)
{
    convertElements<std::int16_t>(static_cast<const unsigned char*>(raw), count, voxels);
}

}  // namespace slicegraft
