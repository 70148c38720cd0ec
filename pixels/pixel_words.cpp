#include "pixels/pixel_words.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "pixels/pixel_conversion.h"
#include "volume/fixed_blocks.h"
#include "volume/slice_buffer.h"

namespace slicegraft {

namespace {

constexpr int kByteTableSize = 256;

// Words are looked up four at a time and stored as one 64-bit value: a store
// per word leaves the loop waiting on its stores, four times as many as a
// packed store makes. The packing puts the first word in the low bits, which
// is the first in memory on a little-endian machine only.
constexpr std::size_t kPackedWords = 4;
constexpr bool kPackedStores = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
constexpr int kWordBits = 16;

// words[i] = table[elements[at(i)]] for i < count.
template <typename Element, typename Index>
void lookUpEach(const Element* elements, std::size_t count, const std::uint16_t* table, Index at, std::uint16_t* words)
{
    std::size_t i = 0;
    if (kPackedStores) {
        for (; i + kPackedWords <= count; i += kPackedWords) {
            std::uint64_t packed = 0;
            for (std::size_t k = 0; k < kPackedWords; ++k)
                packed |= static_cast<std::uint64_t>(table[elements[at(i + k)]]) << (kWordBits * k);
            std::memcpy(words + i, &packed, sizeof packed);
        }
    }
    for (; i < count; ++i)
        words[i] = table[elements[at(i)]];
}

// words[i] = table[elements[i]], or of elements[count - 1 - i] when reversed.
template <typename Element>
void lookUp(const Element* elements, std::size_t count, const std::uint16_t* table, bool reversed, std::uint16_t* words)
{
    if (reversed)
        lookUpEach(
            elements, count, table, [count](std::size_t i) { return count - 1 - i; }, words);
    else
        lookUpEach(
            elements, count, table, [](std::size_t i) { return i; }, words);
}

}  // namespace

VolumeStatus SliceWords::prepare()
{
    const VolumeGrid& grid = volume_.grid();
    tableSize_ = volume_.elementValueCount();
    if (tableSize_ == 0)
        return allocateBand(grid, voxels_);

    // The table of words from the table of voxels, which takes the place of
    // the band's voxels while it is made.
    SliceBuffer values;
    const std::size_t bandElements = static_cast<std::size_t>(grid.dims[0]) * rowsPerBand(grid);
    if (!values.allocate(static_cast<std::size_t>(tableSize_)) || !table_.allocate(values.size()) ||
        !elements_.allocate(bandElements))
        return noMemory("the table of pixel words");
    volume_.fillElementValues(values.data());
    convertVoxelsToPixels(values.data(), values.size(), table_.data());
    return VolumeStatus();
}

VolumeStatus SliceWords::readRows(const RowSpan& rows, std::uint16_t* words)
{
    return read(rows, words, false);
}

VolumeStatus SliceWords::readRowsReversed(const RowSpan& rows, std::uint16_t* words)
{
    return read(rows, words, true);
}

VolumeStatus SliceWords::read(const RowSpan& rows, std::uint16_t* words, bool reversed)
{
    const std::size_t count = static_cast<std::size_t>(rows.rowCount) * grid().dims[0];
    if (tableSize_ == 0) {
        const VolumeStatus status = volume_.readRows(rows, voxels_.data(), voxels_.size());
        if (!status)
            return status;
        if (reversed)
            convertVoxelsToPixelsReversed(voxels_.data(), count, words);
        else
            convertVoxelsToPixels(voxels_.data(), count, words);
        return status;
    }
    const VolumeStatus status =
        volume_.readElementRows(rows, elements_.data(), elements_.size() * sizeof(std::uint16_t));
    if (!status)
        return status;
    if (tableSize_ == kByteTableSize)
        lookUp(reinterpret_cast<const unsigned char*>(elements_.data()), count, table_.data(), reversed, words);
    else
        lookUp(elements_.data(), count, table_.data(), reversed, words);
    return status;
}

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
template <typename Length> Extremes runExtremes(const std::uint16_t* words, Length length, Extremes extremes)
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
    return runExtremes(words, std::integral_constant<std::size_t, kPassBlockLength>(), extremes);
}

}  // namespace

void PixelValueRange::add(const std::uint16_t* words, std::size_t count)
{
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

VolumeStatus scanPixelWords(SliceWords& words, PixelValueRange& range)
{
    const VolumeGrid& grid = words.grid();
    AlignedBuffer<std::uint16_t> band;
    if (!band.allocate(static_cast<std::size_t>(grid.dims[0]) * rowsPerBand(grid)))
        return noMemory("a band of pixel words");
    for (std::int32_t z = 0; z < grid.dims[2]; ++z) {
        const VolumeStatus status = forEachBand(grid, z, [&](const RowSpan& rows) {
            const VolumeStatus read = words.readRows(rows, band.data());
            if (read)
                range.add(band.data(), static_cast<std::size_t>(rows.rowCount) * grid.dims[0]);
            return read;
        });
        if (!status)
            return status;
    }
    return VolumeStatus();
}

std::optional<PixelValueRange> extremeWordsRange(const IntensityMap& map, const IntensityRange& range)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The extremes, then one voxel of each kind that is not finite.
    float values[] = {range.minValue, range.maxValue, std::numeric_limits<float>::quiet_NaN(), -kInfinity, kInfinity};
    const std::size_t count = range.nonFinite ? 5 : 2;
    map.apply(values, count);
    for (std::size_t i = 0; i < count; ++i)
        if (!(values[i] >= kLowestOrderedVoxel && values[i] < kBeyondOrderedVoxel))
            return std::nullopt;
    std::uint16_t words[5];
    convertVoxelsToPixels(values, count, words);
    for (std::size_t i = 2; i < count; ++i)
        if (words[i] < words[0] || words[i] > words[1])
            return std::nullopt;
    PixelValueRange extremes;
    extremes.add(words, 2);
    return extremes;
}

}  // namespace slicegraft
