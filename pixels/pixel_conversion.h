#ifndef SLICEGRAFT_PIXELS_PIXEL_CONVERSION_H
#define SLICEGRAFT_PIXELS_PIXEL_CONVERSION_H

#include <cstddef>
#include <cstdint>

namespace slicegraft {

// A voxel becomes the low 16 bits of v + 0.5 (in double) truncated toward zero
// to a signed 32-bit integer; a sum outside that range, or not a number, gives 0.
inline std::uint16_t voxelToPixel(float voxel)
{
    constexpr double kLowest = -2147483648.0;  // INT32_MIN
    constexpr double kBeyond = 2147483648.0;   // INT32_MAX + 1
    const double sum = static_cast<double>(voxel) + 0.5;
    // Written so that a NaN fails the test, and without a branch, so that
    // loops over many voxels vectorise: an outside sum is replaced by 0
    // before the conversion, which is then always defined.
    const bool inRange = sum > kLowest - 1.0 && sum < kBeyond;
    const double held = inRange ? sum : 0.0;
    const std::int32_t truncated = static_cast<std::int32_t>(held);
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(truncated) & 0xFFFFu);
}

// voxelToPixel for a voxel v with -1 < v < 65535 (every voxel the intensity
// map makes lies there), in single precision: v is w + f exactly, with w its
// integer part (truncated toward zero) and f = v - w (exact, |f| < 1), so
// that trunc(v + 0.5) = w + 1 when f >= 0.5 and w otherwise; for -1 < v < 0
// both give 0. The result fits 16 bits. Branch-free, so that runs vectorise
// on single-precision lanes, twice as many as double precision has.
inline std::uint16_t voxelInPixelRangeToPixel(float voxel)
{
    const auto whole = static_cast<std::int32_t>(voxel);
    const float fraction = voxel - static_cast<float>(whole);
    return static_cast<std::uint16_t>(whole + static_cast<std::int32_t>(fraction >= 0.5f));
}

// The bounds of voxelInPixelRangeToPixel, both excluded.
constexpr float kPixelRangeLow = -1.0f;
constexpr float kPixelRangeHigh = 65535.0f;

// pixels[i] = voxelToPixel(voxels[i]) for i < count: a block whose voxels all
// lie in the pixel range goes through voxelInPixelRangeToPixel, any other
// through voxelToPixel.
void convertVoxelsToPixels(const float* voxels, std::size_t count, std::uint16_t* pixels);

// pixels[i] = voxelToPixel(voxels[count - 1 - i]) for i < count.
void convertVoxelsToPixelsReversed(const float* voxels, std::size_t count, std::uint16_t* pixels);

}  // namespace slicegraft

#endif
