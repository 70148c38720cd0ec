#include "pixels/slice_words.h"

#include <cstring>

#include "pixels/pixel_conversion.h"
#include "volume/row_bands.h"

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

}  // namespace slicegraft
