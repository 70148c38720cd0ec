#include "output/pixel_conversion.h"

#include "volume/fixed_blocks.h"

// Out of line, so that the restrict qualifiers that spare the vectorised loops
// a run-time overlap check hold. voxels and pixels never overlap.

SLICEGRAFT_WIDE_VECTOR_CLONES
void convertVoxelsToPixels(const float* __restrict voxels, std::size_t count, std::uint16_t* __restrict pixels)
{
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        for (std::size_t i = 0; i < length; ++i)
            pixels[start + i] = voxelToPixel(voxels[start + i]);
    });
}

void convertVoxelsToPixelsReversed(const float* __restrict voxels, std::size_t count,
                                   std::uint16_t* __restrict pixels)
{
    // Each block of pixels comes from the mirrored block of voxels: converted
    // forward into a block of its own, then copied back to front, two loops
    // that vectorise where one reversed loop would not.
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        std::uint16_t block[kPassBlockLength];
        const float* source = voxels + (count - start - length);
        for (std::size_t i = 0; i < length; ++i)
            block[i] = voxelToPixel(source[i]);
        std::uint16_t* target = pixels + start;
        for (std::size_t i = 0; i < length; ++i)
            target[i] = block[length - 1 - i];
    });
}
