#include "pixels/pixel_conversion.h"

#include <type_traits>

#include "volume/fixed_blocks.h"

namespace slicegraft {

// Out of line, so that the restrict qualifiers that spare the vectorised loops
// a run-time overlap check hold. voxels and pixels never overlap.

namespace {

// The helpers are inlined into the callers' wide-vector copies: a helper
// called out of line would run in the baseline instruction set.

// True when every voxel of the run lies in the pixel range (NaN does not).
template <typename Length> SLICEGRAFT_ALWAYS_INLINE bool inPixelRange(const float* __restrict voxels, Length length)
{
    unsigned inside = 1;
    for (std::size_t i = 0; i < length; ++i)
        inside &=
            static_cast<unsigned>(voxels[i] > kPixelRangeLow) & static_cast<unsigned>(voxels[i] < kPixelRangeHigh);
    return inside != 0;
}

// One block, forward, by whichever conversion its voxels allow.
template <typename Length>
SLICEGRAFT_ALWAYS_INLINE void convertBlock(const float* __restrict voxels, Length length,
                                           std::uint16_t* __restrict pixels)
{
    if (inPixelRange(voxels, length)) {
        for (std::size_t i = 0; i < length; ++i)
            pixels[i] = voxelInPixelRangeToPixel(voxels[i]);
    } else {
        for (std::size_t i = 0; i < length; ++i)
            pixels[i] = voxelToPixel(voxels[i]);
    }
}

// target[i] = block[length - 1 - i].
template <typename Length>
SLICEGRAFT_ALWAYS_INLINE void reverseBlock(const std::uint16_t* __restrict block, Length length,
                                           std::uint16_t* __restrict target)
{
    for (std::size_t i = 0; i < length; ++i)
        target[i] = block[length - 1 - i];
}

}  // namespace

// The blocks are walked here rather than by forEachFixedBlock, whose step
// the compiler may leave out of line, and so out of the wide-vector copy.
constexpr std::integral_constant<std::size_t, kPassBlockLength> kWholeBlock{};

SLICEGRAFT_WIDE_VECTOR_CLONES
void convertVoxelsToPixels(const float* __restrict voxels, std::size_t count, std::uint16_t* __restrict pixels)
{
    std::size_t start = 0;
    for (; count - start >= kPassBlockLength; start += kPassBlockLength)
        convertBlock(voxels + start, kWholeBlock, pixels + start);
    convertBlock(voxels + start, count - start, pixels + start);
}

SLICEGRAFT_WIDE_VECTOR_CLONES
void convertVoxelsToPixelsReversed(const float* __restrict voxels, std::size_t count, std::uint16_t* __restrict pixels)
{
    // Each block of pixels comes from the mirrored block of voxels: converted
    // forward into a block of its own, then copied back to front, two loops
    // that vectorise where one reversed loop would not.
    std::uint16_t block[kPassBlockLength];
    std::size_t start = 0;
    for (; count - start >= kPassBlockLength; start += kPassBlockLength) {
        convertBlock(voxels + (count - start - kPassBlockLength), kWholeBlock, block);
        reverseBlock(block, kWholeBlock, pixels + start);
    }
    const std::size_t rest = count - start;
    convertBlock(voxels, rest, block);
    reverseBlock(block, rest, pixels + start);
}

}  // namespace slicegraft
