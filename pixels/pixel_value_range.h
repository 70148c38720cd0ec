#ifndef SLICEGRAFT_PIXELS_PIXEL_VALUE_RANGE_H
#define SLICEGRAFT_PIXELS_PIXEL_VALUE_RANGE_H

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pixels/intensity_map.h"
#include "pixels/slice_words.h"

namespace slicegraft {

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

// The range of every word that words gives, read a band of rows at a time:
// a pass over the whole volume. Fails where a read fails.
VolumeStatus scanPixelWords(SliceWords& words, PixelValueRange& range);

// The range of the words written from a volume whose every voxel is mapped
// by map and becomes one word by voxelToPixel, known from the first pass's
// range alone where that is exact: the map keeps the order of the voxels,
// so the extremes' words bound the finite voxels' words where both readings
// of them agree and keep that order (words 0 to 32767); a NaN or infinite
// voxel's word must lie between. Unset otherwise: the words must then be
// scanned.
std::optional<PixelValueRange> extremeWordsRange(const IntensityMap& map, const IntensityRange& range);

}  // namespace slicegraft

#endif
