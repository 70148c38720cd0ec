/*
 * Builds headers and voxel data for Analyze test files in either byte order and writes them as
 * pairs. Header fields and elements both pass through bytesOf, so one reversal serves both.
 */
#include "volume/tests/analyze_bytes.h"

#include <gtest/gtest.h>

namespace slicegraft {

namespace {

// The cast drops any fraction when T is an integer type.
template <typename T> void appendElements(const std::vector<double>& values, ByteOrder order, Bytes& out)
{
    for (double value : values) {
        const Bytes element = bytesOf(static_cast<T>(value), order);
        out.insert(out.end(), element.begin(), element.end());
    }
}

}  // namespace

HeaderBytes& HeaderBytes::dims(const std::vector<std::int16_t>& values)
{
    // Entries are two bytes wide: values[3] goes to offset 40 + 6 = 46.
    for (std::size_t i = 0; i < values.size(); ++i)
        put(kDimOffset + 2 * i, values[i]);
    return *this;
}

HeaderBytes volumeHeader(ByteOrder order, std::int16_t nx, std::int16_t ny, std::int16_t nz, std::int16_t datatype)
{
    // 32 covers datatypes 8 and 16, and also any that is not listed.
    const std::int16_t bitpix = datatype == 2 ? 8 : datatype == 4 ? 16 : datatype == 64 ? 64 : 32;
    HeaderBytes header(order);
    header.put<std::int32_t>(kSizeofHdrOffset, 348)
        .dims({4, nx, ny, nz, 1})
        .put(kDatatypeOffset, datatype)
        .put(kBitpixOffset, bitpix);
    return header;
}

Bytes imageBytes(std::int16_t datatype, const std::vector<double>& values, ByteOrder order)
{
    Bytes out;
    switch (datatype) {
    case 2: appendElements<std::uint8_t>(values, order, out); break;
    case 4: appendElements<std::int16_t>(values, order, out); break;
    case 8: appendElements<std::int32_t>(values, order, out); break;
    case 16: appendElements<float>(values, order, out); break;
    case 64: appendElements<double>(values, order, out); break;
    // The test is marked as failed, yet the caller still gets an empty image.
    default: ADD_FAILURE() << "no element type for datatype " << datatype;
    }
    return out;
}

void writePair(const std::string& base, const Bytes& header, const Bytes& image)
{
    // A header that cannot be written does not stop the image from being tried.
    EXPECT_TRUE(writeFileBytes(base + ".hdr", header)) << base;
    EXPECT_TRUE(writeFileBytes(base + ".img", image)) << base;
}

}  // namespace slicegraft
