#ifndef SLICEGRAFT_OUTPUT_DECIMAL_TEXT_H
#define SLICEGRAFT_OUTPUT_DECIMAL_TEXT_H

#include <string>

// Longest value a decimal string (DS) attribute may hold.
constexpr std::size_t kMaxDecimalStringLength = 16;

// value in fixed point with the given number of decimals ("%.*f"), or with as
// many decimals as keep the text within a DS value's 16 characters.
std::string formatDecimalString(double value, int decimals);

// The values formatted as above and joined by backslashes.
std::string formatDecimalStrings(const double* values, int count, int decimals);

#endif
