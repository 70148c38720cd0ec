#ifndef SLICEGRAFT_OUTPUT_PIXEL_CONVERSION_H
#define SLICEGRAFT_OUTPUT_PIXEL_CONVERSION_H

#include <cstddef>
#include <cstdint>

// A voxel becomes the low 16 bits of v + 0.5 (in double) truncated toward zero
// to a signed 32-bit integer; a sum outside that range, or not a number, gives 0.
inline std::uint16_t voxelToPixel(float voxel)
{
    constexpr double kLowest = -2147483648.0;   // INT32_MIN
    constexpr double kBeyond = 2147483648.0;    // INT32_MAX + 1
    const double sum = static_cast<double>(voxel) + 0.5;
    // Written so that a NaN fails the test, and without a branch, so that
    // loops over many voxels vectorise: an outside sum is replaced by 0
    // before the conversion, which is then always defined.
    const bool inRange = sum > kLowest - 1.0 && sum < kBeyond;
    const double held = inRange ? sum : 0.0;
    const std::int32_t truncated = static_cast<std::int32_t>(held);
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(truncated) & 0xFFFFu);
}

// pixels[i] = voxelToPixel(voxels[i]) for i < count.
void convertVoxelsToPixels(const float* voxels, std::size_t count, std::uint16_t* pixels);

// pixels[i] = voxelToPixel(voxels[count - 1 - i]) for i < count.
void convertVoxelsToPixelsReversed(const float* voxels, std::size_t count, std::uint16_t* pixels);

#endif
