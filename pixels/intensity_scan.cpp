#include "pixels/intensity_scan.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "volume/fixed_blocks.h"
#include "volume/slice_buffer.h"

namespace slicegraft {

namespace {

constexpr float kLargestFinite = std::numeric_limits<float>::max();
// From 2^23 on every float is a whole number; a value held within +-2^24
// keeps its wholeness and converts to a 32-bit integer.
constexpr float kAllWhole = 16777216.0f;

// True when a value of the run does not lie within [low, high]: below it,
// above it, or not a number. Branch-free, so it vectorises.
template <typename Length> bool holdsValueOutside(const float* values, Length length, float low, float high)
{
    unsigned outside = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned inside = (values[i] >= low) & (values[i] <= high);
        outside |= inside ^ 1u;
    }
    return outside != 0;
}

// True when a finite value of the run lies strictly below low or strictly
// above high; NaN and the infinities never do. Branch-free as well.
template <typename Length> bool holdsFiniteValueOutside(const float* values, Length length, float low, float high)
{
    unsigned outside = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned below = (values[i] < low) & (values[i] >= -kLargestFinite);
        const unsigned above = (values[i] > high) & (values[i] <= kLargestFinite);
        outside |= below | above;
    }
    return outside != 0;
}

// True when a finite value of the run has a fraction. A value is held within
// +-kAllWhole (NaN becomes -kAllWhole, the infinities the bounds) and is whole
// when the conversion to an integer and back gives it again. Branch-free.
template <typename Length> bool holdsFraction(const float* values, Length length)
{
    unsigned fraction = 0;
    for (std::size_t i = 0; i < length; ++i) {
        float held = values[i] > -kAllWhole ? values[i] : -kAllWhole;
        held = held < kAllWhole ? held : kAllWhole;
        fraction |= static_cast<unsigned>(static_cast<float>(static_cast<std::int32_t>(held)) != held);
    }
    return fraction != 0;
}

SLICEGRAFT_WIDE_VECTOR_CLONES
bool blockHoldsFraction(const float* values)
{
    return holdsFraction(values, std::integral_constant<std::size_t, kPassBlockLength>());
}

// True when a finite value of the run has a fraction, a block at a time.
bool runHoldsFraction(const float* values, std::size_t count)
{
    bool fraction = false;
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        if (fraction)
            return;
        fraction =
            length == kPassBlockLength ? blockHoldsFraction(values + start) : holdsFraction(values + start, length);
    });
    return fraction;
}

// The two looks for one whole block.
SLICEGRAFT_WIDE_VECTOR_CLONES
bool blockHoldsValueOutside(const float* values, float low, float high)
{
    return holdsValueOutside(values, std::integral_constant<std::size_t, kPassBlockLength>(), low, high);
}

SLICEGRAFT_WIDE_VECTOR_CLONES
bool blockHoldsFiniteValueOutside(const float* values, float low, float high)
{
    return holdsFiniteValueOutside(values, std::integral_constant<std::size_t, kPassBlockLength>(), low, high);
}

}  // namespace

void IntensityScan::add(const float* values, std::size_t count)
{
    if (watchWholeNumbers_ && !foundFraction_)
        foundFraction_ = runHoldsFraction(values, count);
    std::size_t start = 0;
    if (!foundFinite_) {
        // Up to the first finite voxel, one at a time: it starts both extremes.
        while (start < count && !std::isfinite(values[start]))
            ++start;
        if (start > 0)
            foundNonFinite_ = true;
        if (start == count) {
            scanned_ += static_cast<std::int64_t>(count);
            return;
        }
        minValue = values[start];
        maxValue = values[start];
        minIndex = static_cast<std::int32_t>(scanned_ + static_cast<std::int64_t>(start));
        maxIndex = minIndex;
        foundFinite_ = true;
    }

    // Most blocks hold no new extreme and no NaN or infinity, and a quick
    // vectorised look says so; a second one tells a block whose only
    // outsiders are NaN or infinite; the others go through the plain
    // first-occurrence scan. The result is that of the scan over all voxels.
    const float* rest = values + start;
    const std::int64_t first = scanned_ + static_cast<std::int64_t>(start);
    forEachFixedBlock(count - start, [&](std::size_t blockStart, auto length) {
        const float* block = rest + blockStart;
        const bool wholeBlock = length == kPassBlockLength;
        if (wholeBlock ? !blockHoldsValueOutside(block, minValue, maxValue)
                       : !holdsValueOutside(block, length, minValue, maxValue))
            return;
        if (wholeBlock ? !blockHoldsFiniteValueOutside(block, minValue, maxValue)
                       : !holdsFiniteValueOutside(block, length, minValue, maxValue)) {
            foundNonFinite_ = true;
            return;
        }
        for (std::size_t i = 0; i < length; ++i) {
            const float value = block[i];
            const auto index = static_cast<std::int32_t>(first + static_cast<std::int64_t>(blockStart + i));
            if (!std::isfinite(value)) {
                foundNonFinite_ = true;
            } else if (value < minValue) {
                minValue = value;
                minIndex = index;
            } else if (value > maxValue) {
                maxValue = value;
                maxIndex = index;
            }
        }
    });
    scanned_ += static_cast<std::int64_t>(count);
}

VolumeStatus scanSource(SliceSource& source, SliceBuffer& buffer, IntensityScan& scan)
{
    const VolumeGrid& grid = source.grid();
    for (std::int32_t z = 0; z < grid.dims[2]; ++z) {
        const VolumeStatus status = forEachBand(grid, z, [&](const RowSpan& rows) {
            const VolumeStatus read = source.readRows(rows, buffer.data(), buffer.size());
            if (read)
                scan.add(buffer.data(), static_cast<std::size_t>(rows.rowCount) * grid.dims[0]);
            return read;
        });
        if (!status)
            return status;
    }
    return VolumeStatus();
}

namespace {

// The least and the greatest of count elements, folded into low and high.
// Branch-free over whole blocks, so that it vectorises.
template <typename Element>
SLICEGRAFT_WIDE_VECTOR_CLONES void foldExtremes(const Element* elements, std::size_t count, Element& low, Element& high)
{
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
    for (std::int32_t e = low; e <= high; ++e) {
        const float value = table[entryOf(static_cast<Element>(e))];
        if (!std::isfinite(value))
            return;
        rises = rises || value > previous;
        falls = falls || value < previous;
        whole = whole && std::trunc(value) == value;
        previous = value;
    }
    if (rises && falls)
        return;
    const float first = table[entryOf(low)];
    const float last = table[entryOf(high)];
    range.found = true;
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
    SliceBuffer table;
    if (!table.allocate(static_cast<std::size_t>(entries)))
        return noMemory("the table of element values");
    source.fillElementValues(table.data());
    switch (source.elementType()) {
    case NiftiElementType::kUint8: return findRange<std::uint8_t>(source, buffer, table.data(), range);
    case NiftiElementType::kInt8: return findRange<std::int8_t>(source, buffer, table.data(), range);
    case NiftiElementType::kInt16: return findRange<std::int16_t>(source, buffer, table.data(), range);
    case NiftiElementType::kUint16: return findRange<std::uint16_t>(source, buffer, table.data(), range);
    default: return VolumeStatus();
    }
}

}  // namespace slicegraft
