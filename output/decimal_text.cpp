/*
 * Writes doubles as text short enough for a decimal string, giving up digits until the result
 * fits.
 */
#include "output/decimal_text.h"

#include <cstdio>

namespace {

std::string formatWith(const char* format, int precision, double value)
{
    // Text too long for the buffer is cut to 511 characters, still over the limit, so the length
    // tests below reject it.
    char text[512];
    const int written = std::snprintf(text, sizeof text, format, precision, value);
    if (written < 0)
        return std::string();
    return std::string(text);
}

}  // namespace

std::string formatDecimalString(double value, int decimals)
{
    // With 12 decimals, -1234.5 takes 18 characters; the loop stops at 10 decimals, which makes
    // exactly 16. Trailing zeros are kept.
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
        // The backslash separates the values of a DICOM attribute, so none follows the last.
        if (i > 0)
            text += '\\';
        text += formatDecimalString(values[i], decimals);
    }
    return text;
}
