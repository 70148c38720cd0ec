#include "output/pixel_conversion.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(VoxelToPixel, RoundsHalfUpAndKeepsTheLow16Bits)
{
    const std::pair<float, std::uint16_t> cases[] = {
        {2048.0f, 2048}, {1.5f, 2}, {2.4999f, 2}, {-0.7f, 0}, {-1.5f, 65535}, {0.0f, 0},
        {65535.6f, 0}, {65536.0f + 5.0f, 5}, {65534.4f, 65534},
        {3.0e9f, 0}, {-3.0e9f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0}, {-std::numeric_limits<float>::infinity(), 0},
        {2147483520.0f, static_cast<std::uint16_t>(2147483520u & 0xFFFFu)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(voxelToPixel(c.first), c.second) << c.first;
}
