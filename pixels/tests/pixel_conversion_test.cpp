#include "pixels/pixel_conversion.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace slicegraft {

TEST(VoxelToPixel, RoundsHalfUpAndKeepsTheLow16Bits)
{
    const std::pair<float, std::uint16_t> cases[] = {
        {2048.0f, 2048},
        {1.5f, 2},
        {2.4999f, 2},
        {-0.7f, 0},
        {-1.5f, 65535},
        {0.0f, 0},
        {65535.6f, 0},
        {65536.0f + 5.0f, 5},
        {65534.4f, 65534},
        {3.0e9f, 0},
        {-3.0e9f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
        {-std::numeric_limits<float>::infinity(), 0},
        {2147483520.0f, static_cast<std::uint16_t>(2147483520u & 0xFFFFu)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(voxelToPixel(c.first), c.second) << c.first;
}

// The single-precision conversion of the pixel range gives voxelToPixel's
// word for every voxel where rounding can go either way: the floats next to
// every integer and every half (below 2^23 a half is a float; above it every
// float is whole), next to 0, -0.5 and -1, and a spread between them.
TEST(VoxelInPixelRangeToPixel, MatchesVoxelToPixelAcrossThePixelRange)
{
    constexpr int kNeighbours = 4;
    const auto check = [](float centre) {
        float below = centre;
        float above = centre;
        for (int k = 0; k < kNeighbours; ++k) {
            below = std::nextafter(below, -2.0f);
            above = std::nextafter(above, kPixelRangeHigh);
            for (float v : {centre, below, above}) {
                if (!(v > kPixelRangeLow && v < kPixelRangeHigh))
                    continue;
                ASSERT_EQ(voxelInPixelRangeToPixel(v), voxelToPixel(v)) << std::hexfloat << v;
            }
        }
    };
    for (int n = 0; n < 65535; ++n) {
        check(static_cast<float>(n));
        check(static_cast<float>(n) + 0.5f);
    }
    for (float v : {0.0f, -0.0f, -0.5f, -1.0f, 0x1p-126f, -0x1p-126f, 0x1p-149f, -0x1p-149f, 0.49999997f})
        check(v);
    for (float v = -0.999f; v < 65535.0f; v = v * 1.0001f + 0.0137f)
        ASSERT_EQ(voxelInPixelRangeToPixel(v), voxelToPixel(v)) << std::hexfloat << v;
}

// The run conversions must give voxelToPixel of each voxel, in both orders,
// in whole blocks and in the rest after them, whether a block lies in the
// pixel range or not.
TEST(ConvertVoxelsToPixels, MatchesTheSingleConversionInBothOrders)
{
    const float specials[] = {2048.0f,
                              1.5f,
                              -1.5f,
                              65536.0f + 5.0f,
                              3.0e9f,
                              -3.0e9f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              2147483520.0f};
    const float edges[] = {-1.0f, -0.99999994f, 65534.996f, 65535.0f, 65535.5f, 0.49999997f, -0.5f, 2047.5f, 0.0f};
    for (std::size_t count : {0u, 1u, 9u, 1023u, 1024u, 1025u, 2500u, 5000u}) {
        std::vector<float> voxels(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Blocks beyond the third hold voxels at the edges of the pixel range.
            const float* pick = i < 3 * 1024 ? specials : edges;
            voxels[i] = i % 7 == 0 ? pick[(i / 7) % 9] : static_cast<float>(i) * 0.37f - 0.5f;
        }
        std::vector<std::uint16_t> forward(count + 1, 0xABCD);
        std::vector<std::uint16_t> reversed(count + 1, 0xABCD);
        convertVoxelsToPixels(voxels.data(), count, forward.data());
        convertVoxelsToPixelsReversed(voxels.data(), count, reversed.data());
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(forward[i], voxelToPixel(voxels[i])) << count << " " << i;
            ASSERT_EQ(reversed[i], voxelToPixel(voxels[count - 1 - i])) << count << " " << i;
        }
        EXPECT_EQ(forward[count], 0xABCD) << "nothing written past the run";
        EXPECT_EQ(reversed[count], 0xABCD) << "nothing written past the run";
    }
}

}  // namespace slicegraft
