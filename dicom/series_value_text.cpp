/*
 * Decides whether a text can serve as a Series Description or a Series Number. Both functions
 * refuse the whole text at its first unsuitable character.
 */
#include "dicom/series_value_text.h"

#include <limits>

namespace slicegraft {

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
    // A byte above 127 is refused whether char is signed (negative, so below the space) or
    // unsigned (above the tilde).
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
    if (next == text.size())
        return false;
    // Summed as negative numbers: the most negative one has no positive twin.
    std::int64_t value = 0;
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    for (; next < text.size(); ++next) {
        const char c = text[next];
        if (c < '0' || c > '9')
            return false;
        value = value * kDecimalBase - (c - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow however long the text is.
        if (value < kLowest)
            return false;
    }
    if (!negative)
        value = -value;
    // "2147483648" fails only here: its negative sum is just within the lowest value, but the
    // positive one is one above the maximum.
    if (value > std::numeric_limits<std::int32_t>::max())
        return false;
    number = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace slicegraft
