#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "output/slice_conversion_ahead.h"

namespace {

// Slice i's word j is i * 1000 + j.
void produceIndexed(std::int32_t index, std::uint16_t* words)
{
    for (std::size_t j = 0; j < 5; ++j) words[j] = static_cast<std::uint16_t>(index * 1000 + j);
}

}  // namespace

// In order (the produced-ahead path) or not, each slice's words are its own.
TEST(SliceConversionAhead, HandsOutEachSlicesOwnWords)
{
    SliceConversionAhead ahead(5, 6, produceIndexed);
    const std::int32_t order[] = {0, 1, 2, 4, 5, 3, 3, 0};
    for (std::int32_t index : order) {
        const std::uint16_t* words = ahead.words(index);
        ASSERT_NE(words, nullptr) << index;
        for (std::size_t j = 0; j < 5; ++j)
            EXPECT_EQ(words[j], index * 1000 + j) << index;
    }
    EXPECT_EQ(ahead.words(6), nullptr) << "past the last slice";
    EXPECT_EQ(ahead.words(-1), nullptr);
}
