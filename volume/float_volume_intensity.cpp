#include <cmath>
#include <cstddef>

#include "volume/fixed_blocks.h"
#include "volume/float_volume.h"
#include "volume/intensity_scan.h"

namespace {

// True when a value of the run lies strictly below low or strictly above high;
// a value that is not a number never does. Branch-free, so it vectorises.
template <typename Length>
bool holdsValueOutside(const float* values, Length length, float low, float high)
{
    unsigned outside = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned below = values[i] < low;
        const unsigned above = values[i] > high;
        outside |= below | above;
    }
    return outside != 0;
}

// holdsValueOutside for one whole block.
SLICEGRAFT_WIDE_VECTOR_CLONES
bool blockHoldsValueOutside(const float* values, float low, float high)
{
    return holdsValueOutside(values, std::integral_constant<std::size_t, kPassBlockLength>(), low, high);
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

}  // namespace

void IntensityScan::add(const float* values, std::size_t count)
{
    if (count == 0) return;
    if (scanned_ == 0) {
        minValue = values[0];
        maxValue = values[0];
        minIndex = 0;
        maxIndex = 0;
    }
    // Most blocks hold no new extreme, and a quick vectorised look says so;
    // the others go through the plain first-occurrence scan. The result is
    // that of the scan over all voxels.
    const std::int64_t first = scanned_;
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        const bool wholeBlock = length == kPassBlockLength;
        if (wholeBlock ? !blockHoldsValueOutside(values + start, minValue, maxValue)
                       : !holdsValueOutside(values + start, length, minValue, maxValue))
            return;
        for (std::size_t i = start; i < start + length; ++i) {
            if (values[i] < minValue) {
                minValue = values[i];
                minIndex = static_cast<std::int32_t>(first + static_cast<std::int64_t>(i));
            }
            if (values[i] > maxValue) {
                maxValue = values[i];
                maxIndex = static_cast<std::int32_t>(first + static_cast<std::int64_t>(i));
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
    out(1, 1) = scan.minValue;
    out(1, 2) = scan.minIndex;
    out(2, 1) = scan.maxValue;
    out(2, 2) = scan.maxIndex;
}

void mapIntensityRange(FloatVolume& volume, double minValue, double maxValue, double low, double high)
{
    if (volume.voxelCount < 1) return;
    float scale = 0.0f;
    float offset = 0.0f;
    if (!linearMap(minValue, maxValue, low, high, scale, offset)) {
        // Later pixel conversions need finite values: the whole volume gets low.
        volume.fill(static_cast<float>(low));
        return;
    }

    mapRun(volume.voxels.get(), static_cast<std::size_t>(volume.voxelCount), scale, offset);
}

void rescaleIntensity(FloatVolume& volume, double low, double high)
{
    if (volume.voxelCount < 1) return;
    NEWMAT::Matrix range;
    volume.intensityRange(range);
    mapIntensityRange(volume, range(1, 1), range(2, 1), low, high);
}
