#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "volume/fixed_blocks.h"
#include "volume/float_volume.h"
#include "volume/intensity_scan.h"

namespace {

constexpr float kLargestFinite = std::numeric_limits<float>::max();

// True when a value of the run does not lie within [low, high]: below it,
// above it, or not a number. Branch-free, so it vectorises.
template <typename Length>
bool holdsValueOutside(const float* values, Length length, float low, float high)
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
template <typename Length>
bool holdsFiniteValueOutside(const float* values, Length length, float low, float high)
{
    unsigned outside = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned below = (values[i] < low) & (values[i] >= -kLargestFinite);
        const unsigned above = (values[i] > high) & (values[i] <= kLargestFinite);
        outside |= below | above;
    }
    return outside != 0;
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

// The single-precision scale and offset that map minValue to low and maxValue
// to high; false when the range is zero or not finite, or when the map does
// not come out finite in single precision.
bool linearMap(double minValue, double maxValue, double low, double high, float& scale, float& offset)
{
    const double span = maxValue - minValue;
    if (!std::isfinite(span) || span == 0.0) return false;
    scale = static_cast<float>((high - low) / span);
    offset = static_cast<float>(low - minValue * static_cast<double>(scale));
    return std::isfinite(scale) && std::isfinite(offset);
}

// v becomes v * scale + offset, in double precision, rounded to single.
SLICEGRAFT_WIDE_VECTOR_CLONES
void mapRun(float* values, std::size_t count, float scale, float offset)
{
    const double wideScale = scale;
    const double wideOffset = offset;
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        float* block = values + start;
        for (std::size_t i = 0; i < length; ++i)
            block[i] = static_cast<float>(static_cast<double>(block[i]) * wideScale + wideOffset);
    });
}

// mapRun for a run that holds NaN or infinite voxels: a finite voxel maps by
// the very same expression; NaN and -infinity become low, +infinity high.
// Kept apart so that the common run without them pays nothing for the choice.
SLICEGRAFT_WIDE_VECTOR_CLONES
void mapRunWithNonFinite(float* values, std::size_t count, float scale, float offset, float low, float high)
{
    const double wideScale = scale;
    const double wideOffset = offset;
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        float* block = values + start;
        for (std::size_t i = 0; i < length; ++i) {
            const float value = block[i];
            const float mapped = static_cast<float>(static_cast<double>(value) * wideScale + wideOffset);
            const float notFinite = value > kLargestFinite ? high : low;
            const bool finite = (value >= -kLargestFinite) & (value <= kLargestFinite);
            // The choice is made on the bits: a plain select would let the
            // compiler move the arithmetic into a branch, and a loop with a
            // branch does not vectorise.
            std::uint32_t mappedBits;
            std::uint32_t notFiniteBits;
            std::memcpy(&mappedBits, &mapped, sizeof mappedBits);
            std::memcpy(&notFiniteBits, &notFinite, sizeof notFiniteBits);
            const std::uint32_t keepMapped = 0u - static_cast<std::uint32_t>(finite);
            const std::uint32_t bits = (mappedBits & keepMapped) | (notFiniteBits & ~keepMapped);
            std::memcpy(block + i, &bits, sizeof bits);
        }
    });
}

// Without a range to map, every voxel becomes low, but +infinity high.
void fillLowKeepingPositiveInfinity(float* values, std::size_t count, float low, float high)
{
    for (std::size_t i = 0; i < count; ++i)
        values[i] = values[i] > kLargestFinite ? high : low;
}

}  // namespace

void IntensityScan::add(const float* values, std::size_t count)
{
    std::size_t start = 0;
    if (!foundFinite_) {
        // Up to the first finite voxel, one at a time: it starts both extremes.
        while (start < count && !std::isfinite(values[start])) ++start;
        if (start > 0) foundNonFinite_ = true;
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

void FloatVolume::intensityRange(NEWMAT::Matrix& out) const
{
    out.ReSize(2, 2);
    out = 0.0;
    if (voxelCount < 1) return;

    IntensityScan scan;
    scan.add(voxels.get(), static_cast<std::size_t>(voxelCount));
    if (!scan.foundFinite()) return;
    out(1, 1) = scan.minValue;
    out(1, 2) = scan.minIndex;
    out(2, 1) = scan.maxValue;
    out(2, 2) = scan.maxIndex;
}

void mapIntensityRange(FloatVolume& volume, const IntensityScan& scan, double low, double high)
{
    if (volume.voxelCount < 1) return;
    const auto count = static_cast<std::size_t>(volume.voxelCount);
    float scale = 0.0f;
    float offset = 0.0f;
    // Later pixel conversions need finite values: without a finite map the
    // finite voxels get low.
    const bool mapped = scan.foundFinite() && linearMap(scan.minValue, scan.maxValue, low, high, scale, offset);
    if (!scan.foundNonFinite()) {
        if (mapped)
            mapRun(volume.voxels.get(), count, scale, offset);
        else
            volume.fill(static_cast<float>(low));
        return;
    }
    if (mapped)
        mapRunWithNonFinite(volume.voxels.get(), count, scale, offset, static_cast<float>(low),
                            static_cast<float>(high));
    else
        fillLowKeepingPositiveInfinity(volume.voxels.get(), count, static_cast<float>(low),
                                       static_cast<float>(high));
}

void rescaleIntensity(FloatVolume& volume, double low, double high)
{
    if (volume.voxelCount < 1) return;
    IntensityScan scan;
    scan.add(volume.voxels.get(), static_cast<std::size_t>(volume.voxelCount));
    mapIntensityRange(volume, scan, low, high);
}
