/*
 * Finds the smallest and largest pixel word under the unsigned and the signed reading at once, so
 * that the caller can name the reading when it asks. Words reach a PixelValueRange through add,
 * either all of them, band by band, in scanPixelWords, or just the two extremes' words in
 * extremeWordsRange, which spares that pass where the range already settles the answer.
 */
#include "pixels/pixel_value_range.h"

#include <algorithm>
#include <limits>

#include "pixels/pixel_conversion.h"
#include "volume/fixed_blocks.h"
#include "volume/row_bands.h"

namespace slicegraft {

namespace {

// voxelToPixel rounds v + 0.5 toward zero: from -0.5 up to (not including)
// 32767.5 it gives the words 0 to 32767 in the order of the voxels.
constexpr float kLowestOrderedVoxel = -0.5f;
// At 32767.5 the word would be 32768, which the signed reading takes as -32768; at -1.5 it would
// be 65535, the largest unsigned word.
constexpr float kBeyondOrderedVoxel = 32767.5f;

// add fills this by position, so the order of the fields matters.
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
        // The same bits in two's complement: 40000 becomes -25536.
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
    // No words leave the range empty, so its starting values are not taken for a result. Further
    // calls widen the range: the words 1 and 65535 give 1 to 65535 unsigned, -1 to 1 signed.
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

// words must have been prepared, since its buffers are allocated there. range is not reset, and
// after a failed read it keeps the bands added before.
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
    // The first two places are the extremes, which the tests below rely on; the other three count
    // only when the range reports non-finite voxels.
    const std::size_t count = range.nonFinite ? 5 : 2;
    map.apply(values, count);
    // Negated so that a value still NaN after the map fails too.
    for (std::size_t i = 0; i < count; ++i)
        if (!(values[i] >= kLowestOrderedVoxel && values[i] < kBeyondOrderedVoxel))
            return std::nullopt;
    std::uint16_t words[5];
    convertVoxelsToPixels(values, count, words);
    // With extremes' words 5 and 900, a NaN that becomes word 0 would lie below both, so the two
    // would no longer bound every word.
    for (std::size_t i = 2; i < count; ++i)
        if (words[i] < words[0] || words[i] > words[1])
            return std::nullopt;
    PixelValueRange extremes;
    extremes.add(words, 2);
    return extremes;
}

}  // namespace slicegraft
