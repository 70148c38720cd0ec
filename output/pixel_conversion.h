#ifndef SLICEGRAFT_OUTPUT_PIXEL_CONVERSION_H
#define SLICEGRAFT_OUTPUT_PIXEL_CONVERSION_H

#include <cstdint>

// A voxel becomes the low 16 bits of v + 0.5 (in double) truncated toward zero
// to a signed 32-bit integer; a sum outside that range, or not a number, gives 0.
inline std::uint16_t voxelToPixel(float voxel)
{
    constexpr double kLowest = -2147483648.0;   // INT32_MIN
    constexpr double kBeyond = 2147483648.0;    // INT32_MAX + 1
    const double sum = static_cast<double>(voxel) + 0.5;
    // Written so that a NaN fails the test.
    if (!(sum > kLowest - 1.0 && sum < kBeyond))
        return 0;
    const std::int32_t truncated = static_cast<std::int32_t>(sum);
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(truncated) & 0xFFFFu);
}

#endif
