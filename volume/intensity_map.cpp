#include "volume/intensity_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "volume/fixed_blocks.h"

namespace {

constexpr float kLargestFinite = std::numeric_limits<float>::max();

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

IntensityMap IntensityMap::forScan(const IntensityScan& scan, double low, double high)
{
    IntensityMap map = forRange(scan.minValue, scan.maxValue, scan.foundNonFinite(), low, high);
    // Later pixel conversions need finite values: without a finite map the
    // finite voxels get low.
    map.mapped_ = map.mapped_ && scan.foundFinite();
    return map;
}

IntensityMap IntensityMap::forRange(float minValue, float maxValue, bool nonFinite, double low, double high)
{
    IntensityMap map;
    map.low_ = static_cast<float>(low);
    map.high_ = static_cast<float>(high);
    map.nonFinite_ = nonFinite;
    map.mapped_ = linearMap(minValue, maxValue, low, high, map.scale_, map.offset_);
    return map;
}

void IntensityMap::apply(float* values, std::size_t count) const
{
    if (!nonFinite_) {
        if (mapped_)
            mapRun(values, count, scale_, offset_);
        else
            std::fill_n(values, count, low_);
    } else if (mapped_) {
        mapRunWithNonFinite(values, count, scale_, offset_, low_, high_);
    } else {
        fillLowKeepingPositiveInfinity(values, count, low_, high_);
    }
}
