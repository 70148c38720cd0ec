#include "common/decimal_prefix.h"

#include <cstdlib>
#include <string>

namespace slicegraft {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

double parseDecimalPrefix(const char* text, std::size_t length, bool* found)
{
    if (found)
        *found = false;
    if (text == nullptr)
        return 0.0;

    std::size_t i = 0;
    while (i < length && isSpace(text[i]))
        ++i;
    const std::size_t start = i;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < length && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < length && text[i] == '.') {
        ++i;
        while (i < length && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent counts only when at least one digit follows its marker.
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < length && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < length && isDigit(text[j])) {
            while (j < length && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    if (found)
        *found = true;
    // The prefix is copied so that strtod sees exactly it and nothing beyond the text.
    const std::string prefix(text + start, i - start);
    return std::strtod(prefix.c_str(), nullptr);
}

}  // namespace slicegraft
