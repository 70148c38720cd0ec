/*
 * Turns doubles into decimal texts of at most 16 characters, reads such texts back, and checks
 * series descriptions and series numbers. There are two ways to a text: formatDecimalString gives
 * up decimals until it fits, while formatPreciseDecimalString spends the room on significant
 * digits and parses its own text to see on which side of the value it fell.
 */
#include "dicom/value_texts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace slicegraft {

namespace {

std::string formatWith(const char* format, int precision, double value)
{
    // Fixed point can put 309 digits before the point; 512 leaves room for some 200 decimals more.
    // A longer text is cut, but stays far over 16 characters, so the callers' length tests still
    // reject it.
    char text[512];
    const int written = std::snprintf(text, sizeof text, format, precision, value);
    if (written < 0)
        return std::string();
    return std::string(text);
}

// The most significant digits "%.*g" can give.
constexpr int kMostSignificantDigits = 17;
// Tries at moving a text past value; one is enough but at a power of ten.
constexpr int kRoundingTries = 4;

// value with the most significant digits that fit; digits receives how many.
std::string fittedText(double value, int& digits)
{
    // Counting down makes the first fit the one with most digits: 1/3 takes 19 characters at 17
    // digits and fits at 14.
    for (digits = kMostSignificantDigits; digits > 1; --digits) {
        std::string text = formatWith("%.*g", digits, value);
        if (text.size() <= kMaxDecimalStringLength)
            return text;
    }
    return formatWith("%.*g", 1, value);
}

// One unit of the last of digits significant digits of value.
double lastDigitUnit(double value, int digits)
{
    // The exponent comes from the rounded text: 9.99 at two digits prints as 1.0e+01, so its unit
    // is 1, not 0.1.
    const std::string text = formatWith("%.*e", digits - 1, value);
    const std::size_t e = text.find('e');
    const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    return std::pow(10.0, exponent - (digits - 1));
}

}  // namespace

std::string formatDecimalString(double value, int decimals)
{
    // Negative decimals skip this loop and go straight to the exponent form.
    for (int d = decimals; d >= 0; --d) {
        std::string text = formatWith("%.*f", d, value);
        if (text.size() <= kMaxDecimalStringLength)
            return text;
    }
    // Magnitudes of 10^16 and beyond only fit in exponent form.
    for (int d = static_cast<int>(kMaxDecimalStringLength); d >= 0; --d) {
        std::string text = formatWith("%.*e", d, value);
        if (text.size() <= kMaxDecimalStringLength)
            return text;
    }
    return formatWith("%.*g", 1, value);
}

std::string formatDecimalStrings(const double* values, int count, int decimals)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += '\\';
        text += formatDecimalString(values[i], decimals);
    }
    return text;
}

std::string formatPreciseDecimalString(double value, DecimalRounding rounding)
{
    int digits = 0;
    std::string text = fittedText(value, digits);
    // 2/3 with Down first gives 0.66666666666667, which is above, so a unit of 1e-14 comes off and
    // 0.66666666666666 passes.
    for (int attempt = 1; attempt <= kRoundingTries; ++attempt) {
        const double named = parseDecimalString(text);
        if (rounding == DecimalRounding::Nearest || (rounding == DecimalRounding::Down && named <= value) ||
            (rounding == DecimalRounding::Up && named >= value))
            break;
        // Steps start from the text just tried and grow by a unit each time.
        const double unit = lastDigitUnit(named, digits) * attempt;
        text = fittedText(rounding == DecimalRounding::Down ? named - unit : named + unit, digits);
    }
    return text;
}

double parseDecimalString(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // Only the start must be a number: "12mm" reads as 12.
    return end == start ? 0.0 : value;
}

namespace {

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';
constexpr char kValueSeparator = '\\';
constexpr int kDecimalBase = 10;

}  // namespace

bool isSeriesDescription(const std::string& text)
{
    if (text.empty() || text.size() > kMaxLongStringLength)
        return false;
    // Bytes above 127 fail either way: as negative values where char is signed, as values past '~'
    // where it is not.
    for (char c : text)
        if (c < kFirstPrintable || c > kLastPrintable || c == kValueSeparator)
            return false;
    return true;
}

bool parseSeriesNumber(const std::string& text, std::int32_t& number)
{
    std::size_t next = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        next = 1;
    // Catches both an empty text and a lone sign.
    if (next == text.size())
        return false;
    // Summed as negative numbers: the most negative one has no positive twin.
    std::int64_t value = 0;
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    for (; next < text.size(); ++next) {
        const char c = text[next];
        if (c < '0' || c > '9')
            return false;
        // Testing after each digit keeps the 64-bit value from overflowing, however long the text.
        // 2147483648 passes here without a sign and is refused after the negation below.
        value = value * kDecimalBase - (c - '0');
        if (value < kLowest)
            return false;
    }
    if (!negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return false;
    number = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace slicegraft
