#ifndef SLICEGRAFT_PIXELS_PIXEL_WORDS_H
#define SLICEGRAFT_PIXELS_PIXEL_WORDS_H

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pixels/intensity_map.h"
#include "volume/slice_buffer.h"
#include "volume/slice_source.h"

namespace slicegraft {

// The output pixel words of a volume's rows: voxelToPixel of each voxel. A
// volume whose voxels are a table of its 8- or 16-bit elements (see
// SliceSource::elementValueCount) is read as elements and looked up in the
// table of each element's word, made once; any other through its voxels, a
// band of rows at a time. Both give the same words. The volume must outlive
// this reader.
class SliceWords {
public:
    explicit SliceWords(SliceSource& volume) : volume_(volume) { }

    // The buffers of one band and, where the volume has one, the table of
    // words. Fails (OutOfMemory) when the memory cannot be had.
    VolumeStatus prepare();

    const VolumeGrid& grid() const { return volume_.grid(); }

    // The rows' words, row after row, into words (rowCount * nx of them).
    VolumeStatus readRows(const RowSpan& rows, std::uint16_t* words);
    // The same words back to front: words[i] is the word of the rows'
    // voxel rowCount * nx - 1 - i.
    VolumeStatus readRowsReversed(const RowSpan& rows, std::uint16_t* words);

private:
    VolumeStatus read(const RowSpan& rows, std::uint16_t* words, bool reversed);

    SliceSource& volume_;
    int tableSize_ = 0;  // 0: through the voxels
    AlignedBuffer<std::uint16_t> table_;
    AlignedBuffer<std::uint16_t> elements_;  // a band of 8- or 16-bit elements
    SliceBuffer voxels_;
};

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
