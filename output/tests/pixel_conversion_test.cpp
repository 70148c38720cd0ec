/*
 * Pins down the conversion of voxels to 16-bit words, first for single values at the edges of its
 * rules, then for whole runs. The run test takes voxelToPixel as its yardstick, so it relies on
 * the first test for the values themselves.
 */
#include "output/pixel_conversion.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

TEST(VoxelToPixel, RoundsHalfUpAndKeepsTheLow16Bits)
{
    // -0.7 becomes -0.2 and truncates to 0, while -1.5 becomes -1, whose low 16 bits are 65535.
    // 65535.6 reaches 65536 and wraps to 0. 2147483520 is the largest float below 2^31, so it is
    // still converted, whereas 3.0e9 gives 0.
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

// The run conversions must give voxelToPixel of each voxel, in both orders,
// in whole blocks and in the rest after them.
TEST(ConvertVoxelsToPixels, MatchesTheSingleConversionInBothOrders)
{
    const float specials[] = {2048.0f, 1.5f, -1.5f, 65536.0f + 5.0f, 3.0e9f, -3.0e9f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), 2147483520.0f};
    for (std::size_t count : {0u, 1u, 9u, 1023u, 1024u, 1025u, 2500u}) {
        std::vector<float> voxels(count);
        // Every seventh voxel is a special value. The others rise from about -20 in steps of 0.37,
        // so negative words occur too: index 1 holds -19.63 and gives 65517.
        for (std::size_t i = 0; i < count; ++i)
            voxels[i] = i % 7 == 0 ? specials[(i / 7) % 9] : static_cast<float>(i) * 0.37f - 20.0f;
        // One element more than the run holds a marker that a write past the end would change; it
        // also gives the empty run a buffer.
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
