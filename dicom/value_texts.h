#ifndef SLICEGRAFT_DICOM_VALUE_TEXTS_H
#define SLICEGRAFT_DICOM_VALUE_TEXTS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace slicegraft {

// Longest value a decimal string (DS) attribute may hold.
constexpr std::size_t kMaxDecimalStringLength = 16;

// value in fixed point with the given number of decimals ("%.*f"), or with as
// many decimals as keep the text within a DS value's 16 characters.
std::string formatDecimalString(double value, int decimals);

// The values formatted as above and joined by backslashes.
std::string formatDecimalStrings(const double* values, int count, int decimals);

// Which side of the value a text's value may lie on.
enum class DecimalRounding { Nearest, Down, Up };

// value ("%.*g") with as many significant digits as a DS value's 16
// characters hold, at most 17: the text whose value is nearest; with Down
// (Up) the nearest whose value is at most (at least) value, one unit of its
// last digit further where the nearest lies on the other side. value must be
// finite.
std::string formatPreciseDecimalString(double value, DecimalRounding rounding = DecimalRounding::Nearest);

// The number a DS text names, as a reader takes it (leading and trailing
// spaces allowed); 0 for a text that names none.
double parseDecimalString(const std::string& text);

// Longest Long String (LO) value, such as a Series Description.
constexpr std::size_t kMaxLongStringLength = 64;

// A Series Description this program writes: 1 to 64 characters of printable
// ASCII, no backslash (it would separate values). Other bytes are refused
// rather than guessed at: the reference's character set decides how a reader
// takes them.
bool isSeriesDescription(const std::string& text);

// A Series Number (IS): decimal digits with an optional sign, within a signed
// 32-bit integer. False, number unchanged, for anything else.
bool parseSeriesNumber(const std::string& text, std::int32_t& number);

}  // namespace slicegraft

#endif
