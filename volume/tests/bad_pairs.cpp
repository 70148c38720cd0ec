/*
 * Builds the table of Analyze pairs that a reader must refuse, each with the failure it should
 * report, and writes them to disk. The cases start from a good int16 pair of 2 x 3 x 4 and spoil
 * one thing, in both byte orders, followed by headers whose dim[0] misleads the byte order test. A
 * caller goes through badPairs() and gives each entry to writeBadPair before reading it.
 */
#include "volume/tests/bad_pairs.h"

#include <gtest/gtest.h>

namespace slicegraft {

namespace {

constexpr std::int16_t kUnsignedChar = 2;
constexpr std::int16_t kSignedShort = 4;
constexpr std::int16_t kSignedInt = 8;
constexpr std::int16_t kFloat = 16;
constexpr std::int16_t kDouble = 64;

constexpr VolumeFailure kShortHeader = VolumeFailure::HeaderTooShort;
constexpr VolumeFailure kMissing = VolumeFailure::PairFileMissing;
constexpr VolumeFailure kShortImage = VolumeFailure::ImageTooShort;
constexpr VolumeFailure kSizeBelowOne = VolumeFailure::HeaderSizeBelowOne;
constexpr VolumeFailure kCountTooLarge = VolumeFailure::HeaderCountTooLarge;
constexpr VolumeFailure kDatatype = VolumeFailure::UnreadableDatatype;

Bytes zeros(std::size_t count)
{
    return Bytes(count, 0);
}

// Takes its argument by value, so the good header it is cut from stays whole for the later cases.
Bytes truncated(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

}  // namespace

// A marker compared by content, not a file's bytes: a case whose header or image equals it gets no
// such file.
const Bytes kAbsentFile = {0xde, 0xad};

std::vector<BadPair> badPairs()
{
    std::vector<BadPair> pairs;
    for (ByteOrder order : {ByteOrder::host, ByteOrder::reversed}) {
        // The name becomes a file name, so the two orders need different ones to share a folder.
        const std::string suffix = std::string("_") + byteOrderName(order);
        auto header = [order](std::int16_t nx, std::int16_t ny, std::int16_t nz, std::int16_t datatype) {
            return volumeHeader(order, nx, ny, nz, datatype).bytes;
        };
        const Bytes good = header(2, 3, 4, kSignedShort);
        // 24 elements of 2 bytes: 48 bytes, exactly what the good header asks for.
        const Bytes goodImage = zeros(2 * 3 * 4 * 2);
        // One byte less than the 348 of an Analyze header.
        pairs.push_back({"header_of_347_bytes" + suffix, truncated(good, 347), goodImage, kShortHeader});
        pairs.push_back({"empty_header" + suffix, Bytes(), goodImage, kShortHeader});
        pairs.push_back({"missing_header" + suffix, kAbsentFile, goodImage, kMissing});
        pairs.push_back({"missing_image" + suffix, good, kAbsentFile, kMissing});
        pairs.push_back({"image_one_byte_short" + suffix, good, zeros(goodImage.size() - 1), kShortImage});
        pairs.push_back({"empty_image" + suffix, good, Bytes(), kShortImage});
        pairs.push_back({"dim1_zero" + suffix, header(0, 3, 4, kSignedShort), goodImage, kSizeBelowOne});
        pairs.push_back({"dim2_zero" + suffix, header(2, 0, 4, kSignedShort), goodImage, kSizeBelowOne});
        pairs.push_back({"dim3_zero" + suffix, header(2, 3, 0, kSignedShort), goodImage, kSizeBelowOne});
        pairs.push_back({"dim3_negative" + suffix, header(2, 3, -4, kSignedShort), goodImage, kSizeBelowOne});
        // Two negative sizes multiply to a positive count.
        pairs.push_back({"dim1_dim2_negative" + suffix, header(-2, -3, 4, kSignedShort), goodImage, kSizeBelowOne});
        pairs.push_back({"all_dims_negative" + suffix, header(-2, -3, -4, kSignedShort), goodImage, kSizeBelowOne});
        // The image has its full length for 4-byte elements, so only the datatype can be at fault.
        // The double case does the same with 8.
        pairs.push_back({"datatype_signed_int" + suffix, header(2, 3, 4, kSignedInt), zeros(2 * 3 * 4 * 4), kDatatype});
        pairs.push_back({"datatype_double" + suffix, header(2, 3, 4, kDouble), zeros(2 * 3 * 4 * 8), kDatatype});
        pairs.push_back({"datatype_zero" + suffix, header(2, 3, 4, 0), goodImage, kDatatype});
        // 32767^3 does not fit a 32-bit count; 1290^3 does, and asks for 8.6 GB.
        pairs.push_back(
            {"count_beyond_32_bits" + suffix, header(32767, 32767, 32767, kUnsignedChar), zeros(64), kCountTooLarge});
        // The count, 2146689000, is just below the 32-bit limit of 2147483647, so it is the
        // image's length that must stop the read.
        pairs.push_back({"huge_count_tiny_image" + suffix, header(1290, 1290, 1290, kFloat), zeros(64), kShortImage});
    }

    // A dim[0] that puts the byte order test on the wrong side: every other
    // field is then read with its bytes exchanged (datatype 4 as 1024).
    auto misread = [](ByteOrder order, std::int16_t dimCount) {
        HeaderBytes header = volumeHeader(order, 2, 3, 4, kSignedShort);
        header.put(kDimOffset, dimCount);
        return header.bytes;
    };
    const Bytes image = zeros(2 * 3 * 4 * 2);
    pairs.push_back({"host_order_dim0_minus_one", misread(ByteOrder::host, -1), image, kDatatype});
    pairs.push_back({"host_order_dim0_16", misread(ByteOrder::host, 16), image, kDatatype});
    pairs.push_back({"host_order_dim0_768", misread(ByteOrder::host, 768), image, kDatatype});
    // 768 is 0x0300. Stored reversed, its bytes read as 3 in host order, so the header passes for
    // a host-order one.
    pairs.push_back({"reversed_order_dim0_768", misread(ByteOrder::reversed, 768), image, kDatatype});
    // Zero reads the same in either order and so cannot reveal the reversal.
    pairs.push_back({"reversed_order_dim0_0", misread(ByteOrder::reversed, 0), image, kDatatype});
    return pairs;
}

// An absent file is simply not written, so base must be a name under which no pair was written
// before.
void writeBadPair(const std::string& base, const BadPair& bad)
{
    if (bad.header != kAbsentFile) {
        EXPECT_TRUE(writeFileBytes(base + ".hdr", bad.header)) << base;
    }
    if (bad.image != kAbsentFile) {
        EXPECT_TRUE(writeFileBytes(base + ".img", bad.image)) << base;
    }
}

}  // namespace slicegraft
