#include "pixels/intensity_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "volume/fixed_blocks.h"

namespace slicegraft {

namespace {

constexpr float kLargestFinite = std::numeric_limits<float>::max();

// The scale and offset that map minValue to low and maxValue to high, each
// rounded to single precision; false when the range is zero or not finite.
// Where the scale is beyond single precision (a span below (high - low) /
// FLT_MAX, about 6e-36 for 0..2048), both stay in double precision, where
// every span of two floats has a finite scale.
bool linearMap(double minValue, double maxValue, double low, double high, double& scale, double& offset)
{
    const double span = maxValue - minValue;
    if (!std::isfinite(span) || span == 0.0)
        return false;
    const double wideScale = (high - low) / span;
    const auto singleScale = static_cast<float>(wideScale);
    if (!std::isfinite(singleScale)) {
        scale = wideScale;
        offset = low - minValue * wideScale;
        return std::isfinite(offset);
    }
    const auto singleOffset = static_cast<float>(low - minValue * static_cast<double>(singleScale));
    scale = singleScale;
    offset = singleOffset;
    return std::isfinite(singleOffset);
}

// v becomes v * scale + offset, in double precision, rounded to single.
SLICEGRAFT_WIDE_VECTOR_CLONES
void mapRun(float* values, std::size_t count, double scale, double offset)
{
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        float* block = values + start;
        for (std::size_t i = 0; i < length; ++i)
            block[i] = static_cast<float>(static_cast<double>(block[i]) * scale + offset);
    });
}

// mapRun for a run that holds NaN or infinite voxels: a finite voxel maps by
// the very same expression; NaN and -infinity become low, +infinity high.
// Kept apart so that the common run without them pays nothing for the choice.
SLICEGRAFT_WIDE_VECTOR_CLONES
void mapRunWithNonFinite(float* values, std::size_t count, double scale, double offset, float low, float high)
{
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        float* block = values + start;
        for (std::size_t i = 0; i < length; ++i) {
            const float value = block[i];
            const float mapped = static_cast<float>(static_cast<double>(value) * scale + offset);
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

// The low 16 bits of a pixel: its word, read as an unsigned number (a pixel
// below 0 is the word of its two's complement).
constexpr std::int32_t kWordMask = 0xFFFF;

// v's pixel is the whole number nearest (v - intercept) / slope within
// lowest..highest, and v becomes its word's unsigned value. The comparisons
// send NaN and -infinity to lowest and +infinity to highest; the held
// quotient lies at or above lowest, so that truncating its distance from
// lowest plus a half rounds halves up. Branch-free, so that it vectorises.
SLICEGRAFT_WIDE_VECTOR_CLONES
void storeRun(float* values, std::size_t count, double intercept, double slope, double lowest, double highest)
{
    const auto lowestPixel = static_cast<std::int32_t>(lowest);
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        float* block = values + start;
        for (std::size_t i = 0; i < length; ++i) {
            double quotient = (static_cast<double>(block[i]) - intercept) / slope;
            quotient = quotient > lowest ? quotient : lowest;
            quotient = quotient < highest ? quotient : highest;
            const auto steps = static_cast<std::int32_t>(quotient - lowest + 0.5);
            block[i] = static_cast<float>((lowestPixel + steps) & kWordMask);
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

IntensityMap IntensityMap::forRange(float minValue, float maxValue, bool nonFinite, double low, double high)
{
    IntensityMap map;
    map.low_ = static_cast<float>(low);
    map.high_ = static_cast<float>(high);
    map.nonFinite_ = nonFinite;
    map.mapped_ = linearMap(minValue, maxValue, low, high, map.scale_, map.offset_);
    return map;
}

IntensityMap IntensityMap::forStoredValues(double intercept, double slope, float lowest, float highest)
{
    IntensityMap map;
    map.stored_ = true;
    map.mapped_ = true;
    map.intercept_ = intercept;
    map.slope_ = slope;
    map.low_ = lowest;
    map.high_ = highest;
    return map;
}

void IntensityMap::apply(float* values, std::size_t count) const
{
    if (stored_) {
        storeRun(values, count, intercept_, slope_, low_, high_);
    } else if (!nonFinite_) {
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

}  // namespace slicegraft
