/*
 * Reads an image pair into one buffer and writes one back, without slices or bands. Reading goes
 * from the path to two file names, then the header, then the image, whose size and byte order come
 * from that header. Writing takes the same steps in the same order. A failure at any step ends the
 * chain and comes back as null or false, without a reason.
 */
#include "volume/tests/analyze_whole_pair.h"

#include <cstring>
#include <new>

#include "volume/raw_elements.h"
#include "volume/volume_grid.h"

namespace slicegraft {

namespace {

constexpr int kByteWidth = 1;
constexpr int kShortWidth = 2;
constexpr int kFloatWidth = 4;
constexpr int kDoubleWidth = 8;

}  // namespace

// Doubles are added here for writing alone: readImageElements refuses a width of 8, so such an
// image does not come back through readWholeImage.
int writableElementWidth(std::int16_t datatype)
{
    return datatype == DT_DOUBLE ? kDoubleWidth : AnalyzeHeader::readableElementWidth(datatype);
}

AnalyzeElements readWholeImage(const AnalyzeHeader& header, const std::string& imageName)
{
    VolumeStatus status;
    FileStream stream = header.openImageForRead(imageName, status);
    if (!stream)
        return nullptr;

    const auto count = static_cast<std::int32_t>(header.imageElementCount());
    const int width = AnalyzeHeader::readableElementWidth(header.record.datatype);
    // A failed allocation gives null instead of throwing, and the check below turns it into the
    // null result. A 4 x 3 x 2 image of 16-bit elements takes 24 * 2 = 48 bytes.
    AnalyzeElements elements(new (std::nothrow) unsigned char[static_cast<std::size_t>(count) * width]);
    if (!elements || !readImageElements(header, stream.get(), elements.get(), count, width))
        return nullptr;
    return elements;
}

bool readImageElements(const AnalyzeHeader& header, std::FILE* stream, void* buffer, std::int32_t count, int width)
{
    if (width != kByteWidth && width != kShortWidth && width != kFloatWidth)
        return false;
    if (stream == nullptr || count < 0 || (count > 0 && buffer == nullptr))
        return false;

    // One read, then the reversal of whatever arrived whole: the same elements
    // as reading and reversing one element at a time.
    const std::size_t arrived = std::fread(buffer, width, count, stream);
    // arrived counts whole elements: of 7 bytes at width 2 it is 3, and the odd byte is left
    // unreversed. Width 1 has nothing to reverse.
    if (header.swapped && width == kShortWidth)
        swapEach2(buffer, arrived);
    if (header.swapped && width == kFloatWidth)
        swapEach4(buffer, arrived);
    return arrived == static_cast<std::size_t>(count);
}

AnalyzeElements readWholePair(AnalyzeHeader& header, const std::string& path)
{
    std::string headerName;
    std::string imageName;
    if (!AnalyzeHeader::analyzeFileNames(path, headerName, imageName) || !header.readHeaderFile(headerName))
        return nullptr;
    return readWholeImage(header, imageName);
}

bool writeWholeImage(const AnalyzeHeader& header, const std::string& imageName, const void* data)
{
    const std::int16_t* dim = header.record.dim;
    const std::int64_t count = gridElementCount({dim[1], dim[2], dim[3], dim[4]});
    const int width = writableElementWidth(header.record.datatype);
    // These checks must precede the open, since "wb" would already have emptied an existing file.
    if (count < 0 || width == 0 || data == nullptr)
        return false;

    FileStream stream = openFile(imageName, "wb");
    if (!stream)
        return false;
    const bool written = std::fwrite(data, width, count, stream.get()) == static_cast<std::size_t>(count);
    // Closed even after a short write. Buffered bytes may reach the file only now, so the count
    // from fwrite alone does not prove success.
    const bool closed = closeFile(stream);
    return written && closed;
}

// swapBytes affects the header alone; for a wholly reversed pair the caller passes data already
// reversed. If the image fails, the header file stays behind.
bool writeWholePair(const AnalyzeHeader& header, const std::string& path, const void* data, bool swapBytes)
{
    std::string headerName;
    std::string imageName;
    return AnalyzeHeader::analyzeFileNames(path, headerName, imageName) && header.writeHeader(headerName, swapBytes) &&
        writeWholeImage(header, imageName, data);
}

void copyFloats(const void* raw, std::size_t count, float* voxels)
{
    std::memcpy(voxels, raw, count * sizeof(float));
}

}  // namespace slicegraft
