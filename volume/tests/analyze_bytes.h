#ifndef SLICEGRAFT_VOLUME_TESTS_ANALYZE_BYTES_H
#define SLICEGRAFT_VOLUME_TESTS_ANALYZE_BYTES_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

// Synthetic Analyze files, built byte by byte at the offsets of the published
// layout, independently of the record type and the reversal code under test.

enum class ByteOrder { host, reversed };

inline const char* byteOrderName(ByteOrder order)
{
    return order == ByteOrder::host ? "host" : "reversed";
}

constexpr std::size_t kHeaderBytes = 348;
constexpr std::size_t kSizeofHdrOffset = 0;
constexpr std::size_t kExtentsOffset = 32;
constexpr std::size_t kRegularOffset = 38;
constexpr std::size_t kDimOffset = 40;
constexpr std::size_t kDatatypeOffset = 70;
constexpr std::size_t kBitpixOffset = 72;
constexpr std::size_t kPixdimOffset = 76;

// The bytes of value as they lie in memory, reversed for ByteOrder::reversed.
template <typename T> Bytes bytesOf(T value, ByteOrder order)
{
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    if (order == ByteOrder::reversed)
        std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// The value whose bytes, in memory, are those of value reversed.
template <typename T> T reversedValue(T value)
{
    const Bytes bytes = bytesOf(value, ByteOrder::reversed);
    T result;
    std::memcpy(&result, bytes.data(), sizeof result);
    return result;
}

// A 348-byte header, all zero until fields are put into it in its byte order.
class HeaderBytes {
public:
    explicit HeaderBytes(ByteOrder order) : bytes(kHeaderBytes, 0), order_(order) { }

    template <typename T> HeaderBytes& put(std::size_t offset, T value)
    {
        const Bytes field = bytesOf(value, order_);
        std::copy(field.begin(), field.end(), bytes.begin() + offset);
        return *this;
    }
    // dim[0], dim[1], ... from the first value on.
    HeaderBytes& dims(const std::vector<std::int16_t>& values);

    Bytes bytes;

private:
    ByteOrder order_;
};

// The header of an nx x ny x nz volume of one datatype: sizeof_hdr 348,
// dim = 4, nx, ny, nz, 1.
HeaderBytes volumeHeader(ByteOrder order, std::int16_t nx, std::int16_t ny, std::int16_t nz, std::int16_t datatype);

// Elements of the datatype (2, 4, 8, 16 or 64) holding values, each
// converted to the element type, in the given byte order.
Bytes imageBytes(std::int16_t datatype, const std::vector<double>& values, ByteOrder order);

// Writes base.hdr and base.img.
void writePair(const std::string& base, const Bytes& header, const Bytes& image);

}  // namespace slicegraft

#endif
