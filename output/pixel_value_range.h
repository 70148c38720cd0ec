#ifndef SLICEGRAFT_OUTPUT_PIXEL_VALUE_RANGE_H
#define SLICEGRAFT_OUTPUT_PIXEL_VALUE_RANGE_H

#include <cstddef>
#include <cstdint>

class FloatVolume;

// The smallest and the largest of the 16-bit pixel words written, as a reader
// takes them: unsigned words, or two's-complement signed ones when the file's
// Pixel Representation is 1. The words the program writes always fit the
// file's Bits Stored (the output format is widened when they would not), so a
// word's 16-bit value is the pixel's value.
class PixelValueRange {
public:
    void add(const std::uint16_t* words, std::size_t count);

    bool empty() const { return empty_; }
    // Only for a range that is not empty.
    std::int32_t smallest(bool signedPixels) const;
    std::int32_t largest(bool signedPixels) const;

private:
    bool empty_ = true;
    std::uint16_t unsignedSmallest_ = UINT16_MAX;
    std::uint16_t unsignedLargest_ = 0;
    std::int16_t signedSmallest_ = INT16_MAX;
    std::int16_t signedLargest_ = INT16_MIN;
};

// The range of every pixel that a run writes from the volume: in both modes
// each voxel becomes one pixel, by voxelToPixel. A pass over the whole volume.
PixelValueRange volumePixelRange(const FloatVolume& volume);

#endif
