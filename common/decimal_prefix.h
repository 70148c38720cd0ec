#ifndef SLICEGRAFT_COMMON_DECIMAL_PREFIX_H
#define SLICEGRAFT_COMMON_DECIMAL_PREFIX_H

#include <cstddef>

namespace slicegraft {

// Reads the longest prefix of text, after leading white space, that has the
// form of a decimal number: optional sign, digits with an optional decimal
// point and fraction, optional exponent. Hexadecimal, "inf" and "nan" are not
// of that form. Sets *found (when given) to whether such a prefix exists and
// returns its value; 0 without one.
double parseDecimalPrefix(const char* text, std::size_t length, bool* found = nullptr);

}  // namespace slicegraft

#endif
