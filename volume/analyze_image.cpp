/*
 * Moves the image elements of an Analyze pair between file and memory, with sizes and datatype
 * taken from the header record. readAnalyze reads the header, then readImage checks and opens the
 * image, allocates the buffer and has readElements fill it. writeAnalyze writes the header and
 * then the image. The record must therefore be filled before readImage or writeImage is called
 * directly.
 */
#include <new>
#include <utility>

#include "volume/analyze_header.h"
#include "volume/byte_swap.h"
#include "volume/grid_count.h"

namespace {

constexpr int kByteWidth = 1;
constexpr int kShortWidth = 2;
constexpr int kFloatWidth = 4;
constexpr int kDoubleWidth = 8;

}  // namespace

std::int64_t AnalyzeHeader::imageElementCount() const
{
    return gridElementCount({record.dim[1], record.dim[2], record.dim[3]});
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

int AnalyzeHeader::writableElementWidth(std::int16_t datatype)
{
    // Doubles can be written but not read: DT_DOUBLE gives 8 here and 0 from readableElementWidth.
    // Any other unknown code gives 0 in both.
    return datatype == DT_DOUBLE ? kDoubleWidth : readableElementWidth(datatype);
}

VolumeStatus AnalyzeHeader::checkImageRead() const
{
    for (int k = 1; k <= 3; ++k)
        if (record.dim[k] < 1) return silentFailure(VolumeFailure::HeaderSizeBelowOne);
    // Reached only with three positive sizes, so a negative count here means that the product is
    // too large.
    if (imageElementCount() < 0) return silentFailure(VolumeFailure::HeaderCountTooLarge);
    if (readableElementWidth(record.datatype) == 0) return silentFailure(VolumeFailure::UnreadableDatatype);
    return VolumeStatus();
}

FileStream AnalyzeHeader::openImageForRead(const std::string& imageName, VolumeStatus& status) const
{
    // The checks come before the file is touched, and the length test further down relies on them
    // for a positive count and a nonzero width. For example, 256 x 256 x 100 signed shorts need
    // 13107200 bytes.
    status = checkImageRead();
    if (!status) return nullptr;

    OpenFailure why = OpenFailure::None;
    FileStream stream = openRegularFile(imageName, &why);
    if (why == OpenFailure::NotRegularFile) status = notRegularFile(imageName);
    else if (!stream) status = silentFailure(VolumeFailure::PairFileMissing);
    else if (!fileHoldsBytes(stream.get(), imageElementCount() * readableElementWidth(record.datatype)))
        status = silentFailure(VolumeFailure::ImageTooShort);
    return status ? std::move(stream) : nullptr;
}

VolumeStatus AnalyzeHeader::openPair(const std::string& path, std::string& imageName, FileStream& image)
{
    image.reset();
    std::string headerName;
    if (!analyzeFileNames(path, headerName, imageName)) return silentFailure(VolumeFailure::PairNameTooLong);
    VolumeStatus status = readHeaderFile(headerName);
    if (status) image = openImageForRead(imageName, status);
    return status;
}

AnalyzeElements AnalyzeHeader::readImage(const std::string& imageName)
{
    VolumeStatus status;
    FileStream stream = openImageForRead(imageName, status);
    if (!stream) return nullptr;

    // The cast loses nothing, as checkImageRead has already refused counts beyond a signed 32-bit
    // integer.
    const auto count = static_cast<std::int32_t>(imageElementCount());
    const int width = readableElementWidth(record.datatype);
    // The nothrow form turns a failed allocation into null, which the next line tests. A short
    // read also gives null, and the partly filled buffer is freed.
    AnalyzeElements elements(new (std::nothrow) unsigned char[static_cast<std::size_t>(count) * width]);
    if (!elements || !readElements(stream.get(), elements.get(), count, width)) return nullptr;
    return elements;
}

bool AnalyzeHeader::readElements(std::FILE* stream, void* buffer, std::int32_t count, int width)
{
    // Other widths are refused because there is no reversal for them below.
    if (width != kByteWidth && width != kShortWidth && width != kFloatWidth) return false;
    // A null buffer is accepted when count is 0, as nothing is then stored.
    if (stream == nullptr || count < 0 || (count > 0 && buffer == nullptr)) return false;

    // One read, then the reversal of whatever arrived whole: the same elements
    // as reading and reversing one element at a time.
    const std::size_t arrived = std::fread(buffer, width, count, stream);
    // fread counts whole elements, so a trailing fragment is neither reversed nor counted. Single
    // bytes have no order to reverse.
    if (swapped && width == kShortWidth) swapEach2(buffer, arrived);
    if (swapped && width == kFloatWidth) swapEach4(buffer, arrived);
    return arrived == static_cast<std::size_t>(count);
}

AnalyzeElements AnalyzeHeader::readAnalyze(const std::string& path)
{
    std::string headerName;
    std::string imageName;
    if (!analyzeFileNames(path, headerName, imageName) || !readHeaderFile(headerName)) return nullptr;
    return readImage(imageName);
}

bool AnalyzeHeader::writeImage(const std::string& imageName, const void* data)
{
    // Unlike a read, a write covers dim[4] volumes: 64 x 64 x 30 x 2 makes 245760 elements, and
    // data must hold them all.
    const std::int64_t count = gridElementCount({record.dim[1], record.dim[2], record.dim[3], record.dim[4]});
    const int width = writableElementWidth(record.datatype);
    // Checked before opening, because "wb" empties an existing file; a refused request leaves it
    // untouched.
    if (count < 0 || width == 0 || data == nullptr) return false;

    FileStream stream = openFile(imageName, "wb");
    if (!stream) return false;
    const bool written = std::fwrite(data, width, count, stream.get()) == static_cast<std::size_t>(count);
    const bool closed = closeFile(stream);
    return written && closed;
}

bool AnalyzeHeader::writeAnalyze(const std::string& path, const void* data, bool swapBytes)
{
    std::string headerName;
    std::string imageName;
    // The order matters: the image is not started unless its header was written.
    return analyzeFileNames(path, headerName, imageName) && writeHeader(headerName, swapBytes) &&
           writeImage(imageName, data);
}
