/*
 * Pins how doubles become decimal texts of at most 16 characters and how several are joined into
 * one value.
 */
#include "dicom/value_texts.h"

#include <gtest/gtest.h>

namespace slicegraft {

TEST(DecimalText, KeepsTheFormatWhenItFits)
{
    EXPECT_EQ(formatDecimalString(-120.0, 11), "-120.00000000000");
    EXPECT_EQ(formatDecimalString(10.0, 13), "10.0000000000000");
    EXPECT_EQ(formatDecimalString(0.9375, 6), "0.937500");
    EXPECT_EQ(formatDecimalString(2.0, 6), "2.000000");
}

TEST(DecimalText, DropsDecimalsBeyondSixteenCharacters)
{
    // With 13 decimals the sign, digits and point would make 17 characters, so one decimal goes.
    EXPECT_EQ(formatDecimalString(-12.0, 13), "-12.000000000000");
    EXPECT_EQ(formatDecimalString(-1234.5, 11), "-1234.5000000000");
    // Eighteen digits fit with no decimals at all, so the exponent form takes over.
    EXPECT_EQ(formatDecimalString(123456789012345678.0, 6), "1.2345678901e+17");
    for (double value : {-99999.123456789, 1e15, -1e15, 123.456})
        EXPECT_LE(formatDecimalString(value, 13).size(), kMaxDecimalStringLength) << value;
}

TEST(DecimalText, JoinsWithBackslashes)
{
    const double values[3] = {-120.0, -110.0, -5.0};
    EXPECT_EQ(formatDecimalStrings(values, 3, 11), "-120.00000000000\\-110.00000000000\\-5.00000000000");
}

}  // namespace slicegraft
