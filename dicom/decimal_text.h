#ifndef SLICEGRAFT_DICOM_DECIMAL_TEXT_H
#define SLICEGRAFT_DICOM_DECIMAL_TEXT_H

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

}  // namespace slicegraft

#endif
