#ifndef SLICEGRAFT_DICOM_SERIES_VALUE_TEXT_H
#define SLICEGRAFT_DICOM_SERIES_VALUE_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace slicegraft {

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
