#include "output/pixel_value_range.h"

#include <algorithm>

#include "output/pixel_conversion.h"
#include "volume/fixed_blocks.h"
#include "volume/float_volume.h"

namespace {

struct Extremes {
    std::uint16_t unsignedSmallest;
    std::uint16_t unsignedLargest;
    std::int16_t signedSmallest;
    std::int16_t signedLargest;
};

// Four running extremes over the words, in blocks the compiler vectorises.
SLICEGRAFT_WIDE_VECTOR_CLONES
void addExtremes(const std::uint16_t* __restrict words, std::size_t count, Extremes& extremes)
{
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        std::uint16_t unsignedSmallest = extremes.unsignedSmallest;
        std::uint16_t unsignedLargest = extremes.unsignedLargest;
        std::int16_t signedSmallest = extremes.signedSmallest;
        std::int16_t signedLargest = extremes.signedLargest;
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint16_t word = words[start + i];
            const auto asSigned = static_cast<std::int16_t>(word);
            unsignedSmallest = std::min(unsignedSmallest, word);
            unsignedLargest = std::max(unsignedLargest, word);
            signedSmallest = std::min(signedSmallest, asSigned);
            signedLargest = std::max(signedLargest, asSigned);
        }
        extremes = {unsignedSmallest, unsignedLargest, signedSmallest, signedLargest};
    });
}

}  // namespace

void PixelValueRange::add(const std::uint16_t* words, std::size_t count)
{
    if (count == 0)
        return;
    Extremes extremes{unsignedSmallest_, unsignedLargest_, signedSmallest_, signedLargest_};
    addExtremes(words, count, extremes);
    unsignedSmallest_ = extremes.unsignedSmallest;
    unsignedLargest_ = extremes.unsignedLargest;
    signedSmallest_ = extremes.signedSmallest;
    signedLargest_ = extremes.signedLargest;
    empty_ = false;
}

std::int32_t PixelValueRange::smallest(bool signedPixels) const
{
    return signedPixels ? signedSmallest_ : unsignedSmallest_;
}

std::int32_t PixelValueRange::largest(bool signedPixels) const
{
    return signedPixels ? signedLargest_ : unsignedLargest_;
}

PixelValueRange volumePixelRange(const FloatVolume& volume)
{
    PixelValueRange range;
    if (volume.voxelCount < 1 || !volume.voxels)
        return range;
    // A block of pixels at a time: the pixels are never all held.
    const auto count = static_cast<std::size_t>(volume.voxelCount);
    std::uint16_t block[kPassBlockLength];
    for (std::size_t start = 0; start < count; start += kPassBlockLength) {
        const std::size_t length = std::min(kPassBlockLength, count - start);
        convertVoxelsToPixels(volume.voxels.get() + start, length, block);
        range.add(block, length);
    }
    return range;
}
