/*
 * Checks the byte reversal of single values and of runs against bytes written out by hand.
 */
#include "volume/raw_elements.h"

#include <gtest/gtest.h>

#include "volume/tests/analyze_bytes.h"

namespace slicegraft {

TEST(ByteSwap, ReversesTwoAndFourBytes)
{
    unsigned char pair[] = {0x12, 0x34};
    swap2(pair);
    EXPECT_EQ(Bytes(pair, pair + 2), (Bytes{0x34, 0x12}));

    unsigned char quad[] = {0x01, 0x02, 0x03, 0x04};
    swap4(quad);
    EXPECT_EQ(Bytes(quad, quad + 4), (Bytes{0x04, 0x03, 0x02, 0x01}));
}

// Element buffers of an image file need not be aligned for their type.
TEST(ByteSwap, ReversesEachValueOfAnUnalignedRun)
{
    // The run starts one byte in, so it cannot be aligned for both buffers' types by luck of
    // layout; 0xff and 0xee on either side must survive, showing that nothing beyond the run is
    // touched.
    Bytes pairs = {0xff, 1, 2, 3, 4, 5, 6, 0xee};
    swapEach2(pairs.data() + 1, 3);
    EXPECT_EQ(pairs, (Bytes{0xff, 2, 1, 4, 3, 6, 5, 0xee}));

    Bytes quads = {0xff, 1, 2, 3, 4, 5, 6, 7, 8, 0xee};
    swapEach4(quads.data() + 1, 2);
    EXPECT_EQ(quads, (Bytes{0xff, 4, 3, 2, 1, 8, 7, 6, 5, 0xee}));
}

}  // namespace slicegraft
