/*
 * Finds a source's least and greatest intensity from its raw 8- or 16-bit elements, without
 * converting any voxel. One pass over the elements yields the two extreme ones, then a walk
 * through the value table between them decides whether their entries bound all the rest. A source
 * that does not qualify still returns success, with range.found left false.
 */
#include "pixels/element_range.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "volume/fixed_blocks.h"
#include "volume/row_bands.h"

namespace slicegraft {

namespace {

// The least and the greatest of count elements, folded into low and high.
// Branch-free over whole blocks, so that it vectorises.
template <typename Element>
SLICEGRAFT_WIDE_VECTOR_CLONES void foldExtremes(const Element* elements, std::size_t count, Element& low, Element& high)
{
    // Locals, because low and high refer to the elements' own type: a store through them could
    // alias the array and hinder vectorising.
    Element least = low;
    Element greatest = high;
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        for (std::size_t i = 0; i < length; ++i) {
            const Element e = elements[start + i];
            least = e < least ? e : least;
            greatest = e > greatest ? e : greatest;
        }
    });
    low = least;
    high = greatest;
}

// Every element of the source read once, a band at a time, for its least and
// greatest value.
template <typename Element>
VolumeStatus elementExtremes(SliceSource& source, SliceBuffer& buffer, Element& low, Element& high)
{
    // Starts reversed, 127 and -128 for int8, so that the first element sets both.
    low = std::numeric_limits<Element>::max();
    high = std::numeric_limits<Element>::lowest();
    const VolumeGrid& grid = source.grid();
    auto* elements = static_cast<Element*>(static_cast<void*>(buffer.data()));
    for (std::int32_t z = 0; z < grid.dims[2]; ++z) {
        const VolumeStatus status = forEachBand(grid, z, [&](const RowSpan& rows) {
            const VolumeStatus read = source.readElementRows(rows, elements, buffer.size() * sizeof(float));
            if (read)
                foldExtremes(elements, static_cast<std::size_t>(rows.rowCount) * grid.dims[0], low, high);
            return read;
        });
        if (!status)
            return status;
    }
    return VolumeStatus();
}

// The table entry of an element: its bits read as an unsigned number.
template <typename Element> std::size_t entryOf(Element e)
{
    using Bits = std::make_unsigned_t<Element>;
    // Passing through the unsigned type of the same width puts int8 -1 at entry 255; converting
    // straight to size_t would sign-extend it far past the table.
    return static_cast<Bits>(e);
}

// The range from the table between the extremes, when it is finite and
// never turns there.
template <typename Element> void rangeFromTable(const float* table, Element low, Element high, ElementRange& range)
{
    bool rises = false;
    bool falls = false;
    bool whole = true;
    float previous = table[entryOf(low)];
    // Counts in 32 bits, since a uint8 counter could never exceed a high of 255 and the loop would
    // not end. Signed elements go in value order, from entry 255 (-1) to entry 0.
    for (std::int32_t e = low; e <= high; ++e) {
        const float value = table[entryOf(static_cast<Element>(e))];
        if (!std::isfinite(value))
            return;
        rises = rises || value > previous;
        falls = falls || value < previous;
        // Covers values that no voxel has, so false does not prove that a voxel has a fraction.
        whole = whole && std::trunc(value) == value;
        previous = value;
    }
    if (rises && falls)
        return;
    const float first = table[entryOf(low)];
    const float last = table[entryOf(high)];
    range.found = true;
    // Without a turn the extremes sit at the ends: entries 8, 5, 2 fall, so last gives the minimum
    // 2 and first the maximum 8.
    range.minValue = falls ? last : first;
    range.maxValue = falls ? first : last;
    range.wholeNumbers = whole;
}

template <typename Element>
VolumeStatus findRange(SliceSource& source, SliceBuffer& buffer, const float* table, ElementRange& range)
{
    Element low;
    Element high;
    const VolumeStatus status = elementExtremes(source, buffer, low, high);
    if (status)
        rangeFromTable(table, low, high, range);
    return status;
}

constexpr int kByteTable = 256;
constexpr int kWordTable = 65536;

}  // namespace

VolumeStatus findElementRange(SliceSource& source, SliceBuffer& buffer, ElementRange& range)
{
    range = ElementRange();
    const int entries = source.elementValueCount();
    if (entries != kByteTable && entries != kWordTable)
        return VolumeStatus();
    // Kept apart from buffer, which the element pass overwrites before the table is walked.
    SliceBuffer table;
    if (!table.allocate(static_cast<std::size_t>(entries)))
        return noMemory("the table of element values");
    source.fillElementValues(table.data());
    // The entry count cannot tell signed from unsigned: byte 255 is the greatest uint8 but -1 as
    // int8.
    switch (source.elementType()) {
    case NiftiElementType::kUint8: return findRange<std::uint8_t>(source, buffer, table.data(), range);
    case NiftiElementType::kInt8: return findRange<std::int8_t>(source, buffer, table.data(), range);
    case NiftiElementType::kInt16: return findRange<std::int16_t>(source, buffer, table.data(), range);
    case NiftiElementType::kUint16: return findRange<std::uint16_t>(source, buffer, table.data(), range);
    default: return VolumeStatus();
    }
}

}  // namespace slicegraft
