#include "volume/analyze/analyze_header.h"

#include <cstring>
#include <utility>

#include "volume/analyze/analyze_header_fields.h"
#include "volume/grid_count.h"

namespace slicegraft {

namespace {

constexpr std::int32_t kDefaultExtents = 16384;
constexpr char kRegularMark = 'r';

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

bool endsWith(const std::string& text, const char* suffix)
{
    return text.size() >= kSuffixLength && text.compare(text.size() - kSuffixLength, kSuffixLength, suffix) == 0;
}

}  // namespace

AnalyzeHeader::AnalyzeHeader()
{
    setDefaults();
}

void AnalyzeHeader::setDefaults()
{
    std::memset(&record, 0, sizeof record);
    record.sizeof_hdr = kAnalyzeHeaderSize;
    record.extents = kDefaultExtents;
    record.regular = kRegularMark;
}

bool AnalyzeHeader::analyzeFileNames(const std::string& path, std::string& headerName, std::string& imageName)
{
    headerName.clear();
    imageName.clear();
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
    if (stream == nullptr || std::fread(&incoming, kAnalyzeHeaderSize, 1, stream) != 1)
        return false;

    record = incoming;
    swapped = record.dim[0] < 0 || record.dim[0] > kMaxHostDimCount;
    if (swapped)
        swapHeader();
    return true;
}

VolumeStatus AnalyzeHeader::readHeaderFile(const std::string& headerName)
{
    OpenFailure why = OpenFailure::None;
    FileStream stream = openRegularFile(headerName, &why);
    if (why == OpenFailure::NotRegularFile)
        return notRegularFile(headerName);
    if (!stream)
        return silentFailure(VolumeFailure::PairFileMissing);
    return readHeader(stream.get()) ? VolumeStatus() : silentFailure(VolumeFailure::HeaderTooShort);
}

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
    const bool closed = closeFile(stream);
    return written && closed;
}

std::int64_t AnalyzeHeader::imageElementCount() const
{
    return gridElementCount({record.dim[1], record.dim[2], record.dim[3]});
}

std::int64_t AnalyzeHeader::volumeCount() const
{
    return record.dim[0] >= kVolumeAxis && record.dim[kVolumeAxis] > 1 ? record.dim[kVolumeAxis] : 1;
}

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
    if (imageElementCount() < 0)
        return silentFailure(VolumeFailure::HeaderCountTooLarge);
    if (readableElementWidth(record.datatype) == 0)
        return silentFailure(VolumeFailure::UnreadableDatatype);
    return VolumeStatus();
}

FileStream AnalyzeHeader::openImageForRead(const std::string& imageName, VolumeStatus& status) const
{
    status = checkImageRead();
    if (!status)
        return nullptr;

    OpenFailure why = OpenFailure::None;
    FileStream stream = openRegularFile(imageName, &why);
    if (why == OpenFailure::NotRegularFile)
        status = notRegularFile(imageName);
    else if (!stream)
        status = silentFailure(VolumeFailure::PairFileMissing);
    else if (!fileHoldsBytes(stream.get(), imageElementCount() * readableElementWidth(record.datatype)))
        status = silentFailure(VolumeFailure::ImageTooShort);
    return status ? std::move(stream) : nullptr;
}

VolumeStatus AnalyzeHeader::openPair(const std::string& path, std::string& imageName, FileStream& image)
{
    image.reset();
    std::string headerName;
    if (!analyzeFileNames(path, headerName, imageName))
        return silentFailure(VolumeFailure::PairNameTooLong);
    VolumeStatus status = readHeaderFile(headerName);
    if (status)
        image = openImageForRead(imageName, status);
    return status;
}

}  // namespace slicegraft
