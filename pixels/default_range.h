#ifndef SLICEGRAFT_PIXELS_DEFAULT_RANGE_H
#define SLICEGRAFT_PIXELS_DEFAULT_RANGE_H

#include <cstdint>

namespace slicegraft {

// The values that the volume's intensities are mapped onto (without
// --keep-values), and the stored bits that a reference needs to hold them.
constexpr double kOutputLow = 0.0;
constexpr double kOutputHigh = 2048.0;

// The bits of the binary number value: 2048 = 2^11 takes 12.
constexpr std::uint16_t bitsOfValue(std::uint32_t value)
{
    std::uint16_t bits = 0;
    for (; value != 0; value >>= 1)
        ++bits;
    return bits;
}

// Unsigned, 0..2048 takes the bits of 2048; signed, one bit more for the sign.
constexpr std::uint16_t kUnsignedBitsForOutput = bitsOfValue(static_cast<std::uint32_t>(kOutputHigh));
constexpr std::uint16_t kSignedBitsForOutput = kUnsignedBitsForOutput + 1;
static_assert(kOutputLow == 0.0, "the stored bits count from an output range that starts at 0");
static_assert(kUnsignedBitsForOutput == 12 && kSignedBitsForOutput == 13, "0..2048 needs 12 bits, 13 signed");

}  // namespace slicegraft

#endif
