#include "output/pixel_value_range.h"

#include <algorithm>

#include "output/pixel_conversion.h"
#include "volume/fixed_blocks.h"
#include "volume/float_volume.h"
#include "volume/intensity_scan.h"

namespace {

// voxelToPixel rounds v + 0.5 toward zero: from -0.5 up to (not including)
// 32767.5 it gives the words 0 to 32767 in the order of the voxels.
constexpr float kLowestOrderedVoxel = -0.5f;
constexpr float kBeyondOrderedVoxel = 32767.5f;

struct Extremes {
    std::uint16_t unsignedSmallest;
    std::uint16_t unsignedLargest;
    std::int16_t signedSmallest;
    std::int16_t signedLargest;
};

// Four running extremes over a run of words, without a branch, so that the
// loop vectorises.
template <typename Length>
Extremes runExtremes(const std::uint16_t* words, Length length, Extremes extremes)
{
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint16_t word = words[i];
        const auto asSigned = static_cast<std::int16_t>(word);
        extremes.unsignedSmallest = std::min(extremes.unsignedSmallest, word);
        extremes.unsignedLargest = std::max(extremes.unsignedLargest, word);
        extremes.signedSmallest = std::min(extremes.signedSmallest, asSigned);
        extremes.signedLargest = std::max(extremes.signedLargest, asSigned);
    }
    return extremes;
}

// runExtremes for one whole block.
SLICEGRAFT_WIDE_VECTOR_CLONES
Extremes blockExtremes(const std::uint16_t* words, Extremes extremes)
{
    // Passing the length as a type gives the loop a count known at compile time.
    return runExtremes(words, std::integral_constant<std::size_t, kPassBlockLength>(), extremes);
}

}  // namespace

void PixelValueRange::add(const std::uint16_t* words, std::size_t count)
{
    // An empty run must not clear empty_, or the starting extremes (65535 and 0 unsigned) would
    // pass for a result.
    if (count == 0)
        return;
    Extremes extremes{unsignedSmallest_, unsignedLargest_, signedSmallest_, signedLargest_};
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        extremes = length == kPassBlockLength ? blockExtremes(words + start, extremes)
                                              : runExtremes(words + start, length, extremes);
    });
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
    const auto count = static_cast<std::size_t>(volume.voxelCount);
    // Where every voxel is finite and becomes a word of 0 to 32767 (as the
    // intensity map's 0..2048 do), the conversion keeps the order of the
    // voxels and both readings of a word agree: the extremes' words are the
    // range. The scan costs a fraction of converting every voxel.
    IntensityScan scan;
    scan.add(volume.voxels.get(), count);
    if (scan.foundFinite() && !scan.foundNonFinite() && scan.minValue >= kLowestOrderedVoxel &&
        scan.maxValue < kBeyondOrderedVoxel) {
        const std::uint16_t extremes[2] = {voxelToPixel(scan.minValue), voxelToPixel(scan.maxValue)};
        range.add(extremes, 2);
        return range;
    }
    // Otherwise every voxel converted, a block of pixels at a time: the
    // pixels are never all held.
    std::uint16_t block[kPassBlockLength];
    for (std::size_t start = 0; start < count; start += kPassBlockLength) {
        const std::size_t length = std::min(kPassBlockLength, count - start);
        convertVoxelsToPixels(volume.voxels.get() + start, length, block);
        range.add(block, length);
    }
    return range;
}
