/*
 * Turns a path into a header and image pair, moves the 348-byte header between file and memory,
 * and opens the image for reading. openPair runs the whole chain: names, header, checks on the
 * record, then the length of the image file. readHeader brings the record to host order and notes
 * in swapped whether it had to, and the size and datatype checks rely on that order. The layout
 * asserts allow the record to be read or written in one call, and the table near the end drives
 * the byte reversal in both directions.
 */
#include "volume/analyze/analyze_header.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "volume/raw_elements.h"
#include "volume/volume_grid.h"

namespace slicegraft {

namespace {

constexpr std::int32_t kDefaultExtents = 16384;
constexpr char kRegularMark = 'r';

// Shared by both suffixes, dot included; a suffix of another length would break endsWith and the
// cut in analyzeFileNames.
constexpr std::size_t kSuffixLength = 4;
const char kHeaderSuffix[] = ".hdr";
const char kImageSuffix[] = ".img";

// A dim[0] in this range is a plausible dimension count in the host's byte
// order; anything else means the file came from the other byte order.
constexpr std::int16_t kMaxHostDimCount = 15;

constexpr int kByteWidth = 1;
constexpr int kShortWidth = 2;
constexpr int kFloatWidth = 4;
// dim[4]: the time points, each a 3-D volume.
constexpr int kVolumeAxis = 4;

// The match is case-sensitive: "scan.hdr" ends with ".hdr", "scan.HDR" does not. The length is
// tested first because the subtraction would wrap round for a text shorter than the suffix.
bool endsWith(const std::string& text, const char* suffix)
{
    return text.size() >= kSuffixLength && text.compare(text.size() - kSuffixLength, kSuffixLength, suffix) == 0;
}

}  // namespace

AnalyzeHeader::AnalyzeHeader()
{
    setDefaults();
}

// Resets the record only; swapped keeps its value.
void AnalyzeHeader::setDefaults()
{
    // Clears the text fields and unused numbers too, so that a header written later holds no
    // leftover memory.
    std::memset(&record, 0, sizeof record);
    record.sizeof_hdr = kAnalyzeHeaderSize;
    record.extents = kDefaultExtents;
    record.regular = kRegularMark;
}

// Either name of the pair, or the bare base, leads to the same two names: "scan.img", "scan.hdr"
// and "scan" all give "scan.hdr" and "scan.img". Just one suffix is cut, so "a.img.hdr" gives
// "a.img.hdr" and "a.img.img".
bool AnalyzeHeader::analyzeFileNames(const std::string& path, std::string& headerName, std::string& imageName)
{
    headerName.clear();
    imageName.clear();
    // The limit applies to the path as given, before the cut. A path of 507 characters without a
    // suffix gives names of 511.
    if (path.size() > kMaxAnalyzePathLength)
        return false;

    std::string base = path;
    if (endsWith(base, kHeaderSuffix) || endsWith(base, kImageSuffix))
        base.resize(base.size() - kSuffixLength);
    headerName = base + kHeaderSuffix;
    imageName = base + kImageSuffix;
    return true;
}

bool AnalyzeHeader::readHeader(std::FILE* stream)
{
    // Read into a scratch record so that a short file leaves this one as it was.
    AnalyzeHeaderRecord incoming;
    // The header is asked for as one item of 348 bytes, so a partial read counts as 0 items and
    // fails.
    if (stream == nullptr || std::fread(&incoming, kAnalyzeHeaderSize, 1, stream) != 1)
        return false;

    record = incoming;
    // Must be worked out before swapHeader changes dim[0]. A count of 4 from the other byte order
    // arrives as 0x0400, which is 1024 and above 15, so the header is reversed. Zero looks the
    // same in both orders and is taken as host order.
    swapped = record.dim[0] < 0 || record.dim[0] > kMaxHostDimCount;
    if (swapped)
        swapHeader();
    return true;
}

VolumeStatus AnalyzeHeader::readHeaderFile(const std::string& headerName)
{
    OpenFailure why = OpenFailure::None;
    FileStream stream = openRegularFile(headerName, &why);
    // Looked at before the stream, so that a path of the wrong kind is not reported as a missing
    // file.
    if (why == OpenFailure::NotRegularFile)
        return notRegularFile(headerName);
    if (!stream)
        return silentFailure(VolumeFailure::PairFileMissing);
    return readHeader(stream.get()) ? VolumeStatus() : silentFailure(VolumeFailure::HeaderTooShort);
}

// Leaves swapped alone; a second call would put the bytes back as they were.
void AnalyzeHeader::swapHeader()
{
    reverseHeaderFields(record);
}

bool AnalyzeHeader::writeHeader(const std::string& headerName, bool swapBytes) const
{
    FileStream stream = openFile(headerName, "wb");
    if (!stream)
        return false;

    // Reversing a copy leaves the record in host order on every path.
    AnalyzeHeaderRecord onDisk = record;
    if (swapBytes)
        reverseHeaderFields(onDisk);
    const bool written = std::fwrite(&onDisk, kAnalyzeHeaderSize, 1, stream.get()) == 1;
    // The close is done even after a failed write, and both results count, since an error in
    // buffered data may show only here.
    const bool closed = closeFile(stream);
    return written && closed;
}

// Counts one 3-D volume, whatever dim[4] says: sizes 64, 64, 30 with 10 time points give 122880.
// The record must be in host order.
std::int64_t AnalyzeHeader::imageElementCount() const
{
    return gridElementCount({record.dim[1], record.dim[2], record.dim[3]});
}

// With dim[4] at 10, a dim[0] of 4 gives 10 volumes and a dim[0] of 3 gives 1. A zero or negative
// dim[4] also gives 1.
std::int64_t AnalyzeHeader::volumeCount() const
{
    return record.dim[0] >= kVolumeAxis && record.dim[kVolumeAxis] > 1 ? record.dim[kVolumeAxis] : 1;
}

// DT_SIGNED_INT and DT_DOUBLE have names in the enum but fall to the default here, and
// checkImageRead refuses them. The width comes from datatype alone; bitpix is not consulted.
int AnalyzeHeader::readableElementWidth(std::int16_t datatype)
{
    switch (datatype) {
    case DT_UNSIGNED_CHAR: return kByteWidth;
    case DT_SIGNED_SHORT: return kShortWidth;
    case DT_FLOAT: return kFloatWidth;
    default: return 0;
    }
}

VolumeStatus AnalyzeHeader::checkImageRead() const
{
    for (int k = 1; k <= 3; ++k)
        if (record.dim[k] < 1)
            return silentFailure(VolumeFailure::HeaderSizeBelowOne);
    // The sizes have passed the loop above, so a negative count can now only mean that the product
    // is too large.
    if (imageElementCount() < 0)
        return silentFailure(VolumeFailure::HeaderCountTooLarge);
    if (readableElementWidth(record.datatype) == 0)
        return silentFailure(VolumeFailure::UnreadableDatatype);
    return VolumeStatus();
}

FileStream AnalyzeHeader::openImageForRead(const std::string& imageName, VolumeStatus& status) const
{
    // Comes first because the byte count below multiplies the element count by the width, which
    // has a meaning only once both are known to be valid.
    status = checkImageRead();
    if (!status)
        return nullptr;

    OpenFailure why = OpenFailure::None;
    FileStream stream = openRegularFile(imageName, &why);
    // The branches run from the most specific reason to the length test, which needs an open
    // stream. For 64 x 64 x 30 signed shorts the file must hold 122880 * 2 = 245760 bytes.
    if (why == OpenFailure::NotRegularFile)
        status = notRegularFile(imageName);
    else if (!stream)
        status = silentFailure(VolumeFailure::PairFileMissing);
    else if (!fileHoldsBytes(stream.get(), imageElementCount() * readableElementWidth(record.datatype)))
        status = silentFailure(VolumeFailure::ImageTooShort);
    // A file that is too short still has an open stream here, so status and not the stream decides
    // what the caller gets.
    return status ? std::move(stream) : nullptr;
}

// The header has to be read before the image is opened, since it gives the image's element count
// and width. When only the image fails, this object already holds the new header.
VolumeStatus AnalyzeHeader::openPair(const std::string& path, std::string& imageName, FileStream& image)
{
    // Dropped at the start, so that no failure below leaves the caller with the image of an
    // earlier pair.
    image.reset();
    std::string headerName;
    if (!analyzeFileNames(path, headerName, imageName))
        return silentFailure(VolumeFailure::PairNameTooLong);
    VolumeStatus status = readHeaderFile(headerName);
    if (status)
        image = openImageForRead(imageName, status);
    return status;
}

// The record must lie exactly as in the file: it is read and written in one
// piece.
static_assert(sizeof(AnalyzeHeaderRecord) == kAnalyzeHeaderSize, "header record is not 348 bytes");
// The offsets catch what the total size cannot, such as two fields of equal size changing places.
static_assert(offsetof(AnalyzeHeaderRecord, sizeof_hdr) == 0, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, data_type) == 4, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, db_name) == 14, "header layout");
// 4 + 10 + 18 = 32: the two texts end on a multiple of 4, so no padding comes before this integer.
static_assert(offsetof(AnalyzeHeaderRecord, extents) == 32, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, session_error) == 36, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, regular) == 38, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, hkey_un0) == 39, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, dim) == 40, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, vox_units) == 56, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, cal_units) == 60, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, unused1) == 68, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, datatype) == 70, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, bitpix) == 72, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, dim_un0) == 74, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, pixdim) == 76, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, vox_offset) == 108, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, funused1) == 112, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, funused2) == 116, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, funused3) == 120, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, cal_max) == 124, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, cal_min) == 128, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, compressed) == 132, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, verified) == 136, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, glmax) == 140, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, glmin) == 144, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, descrip) == 148, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, aux_file) == 228, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, orient) == 252, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, originator) == 253, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, generated) == 263, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, scannum) == 273, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, patient_id) == 283, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, exp_date) == 293, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, exp_time) == 303, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, hist_un0) == 313, "header layout");
// 313 + 3 = 316, again a multiple of 4, so the integers follow the texts without a gap.
static_assert(offsetof(AnalyzeHeaderRecord, views) == 316, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, vols_added) == 320, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, start_field) == 324, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, field_skip) == 328, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, omax) == 332, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, omin) == 336, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, smax) == 340, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, smin) == 344, "header layout");

namespace {

// count consecutive numeric fields of width bytes each, starting at offset.
struct ReversedFieldRun {
    std::size_t offset;
    // Either 2 or 4: reverseHeaderFields treats a width other than 2 as 4.
    int width;
    int count;
};

// Takes offset and width from the record's declaration, so only the element count is written by
// hand. For dim, 16 bytes over 8 elements give offset 40, width 2, count 8.
#define SLICEGRAFT_FIELD_RUN(field, count)                                                                             \
    ReversedFieldRun                                                                                                   \
    {                                                                                                                  \
        offsetof(AnalyzeHeaderRecord, field), sizeof(AnalyzeHeaderRecord::field) / (count), (count)                    \
    }

// In the order of the published byte-swapping routine.
const ReversedFieldRun kReversedFieldRuns[] = {
    SLICEGRAFT_FIELD_RUN(sizeof_hdr, 1), SLICEGRAFT_FIELD_RUN(extents, 1),    SLICEGRAFT_FIELD_RUN(session_error, 1),
    SLICEGRAFT_FIELD_RUN(dim, 8),        SLICEGRAFT_FIELD_RUN(unused1, 1),    SLICEGRAFT_FIELD_RUN(datatype, 1),
    SLICEGRAFT_FIELD_RUN(bitpix, 1),     SLICEGRAFT_FIELD_RUN(pixdim, 8),     SLICEGRAFT_FIELD_RUN(vox_offset, 1),
    SLICEGRAFT_FIELD_RUN(funused1, 1),   SLICEGRAFT_FIELD_RUN(funused2, 1),   SLICEGRAFT_FIELD_RUN(cal_max, 1),
    SLICEGRAFT_FIELD_RUN(cal_min, 1),    SLICEGRAFT_FIELD_RUN(compressed, 1), SLICEGRAFT_FIELD_RUN(verified, 1),
    SLICEGRAFT_FIELD_RUN(dim_un0, 1),    SLICEGRAFT_FIELD_RUN(glmax, 1),      SLICEGRAFT_FIELD_RUN(glmin, 1),
};

#undef SLICEGRAFT_FIELD_RUN

}  // namespace

// Works in place and keeps no note of the current order, so the caller must know which order the
// record is in.
void reverseHeaderFields(AnalyzeHeaderRecord& record)
{
    // An object's bytes may be reached through unsigned char, which lets one loop serve short,
    // integer and float fields.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    for (const ReversedFieldRun& run : kReversedFieldRuns) {
        if (run.width == 2)
            swapEach2(bytes + run.offset, run.count);
        else
            swapEach4(bytes + run.offset, run.count);
    }
}

}  // namespace slicegraft
