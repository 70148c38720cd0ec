/*
 * Serves rows of one volume of an Analyze pair by offset arithmetic on an open image. Opening
 * settles the element width, volume offset and band length, and records the file's stamp. A
 * checked request then goes through one private read, which fetches the bytes, compares the stamp
 * and restores host byte order; integer rows are converted after that or handed out raw. The value
 * table uses the same conversions, so looking up a raw element by its bits gives the voxel that
 * readRows would give.
 */
#include "volume/analyze/analyze_slice_source.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "volume/raw_elements.h"
#include "volume/slice_buffer.h"

namespace slicegraft {

namespace {

constexpr int kByteValues = 256;
constexpr int kShortValues = 65536;

}  // namespace

// The reset comes first, so a failed open leaves no volume behind, not even the one held before. A
// voxel size set earlier goes too and has to be set after opening.
VolumeStatus AnalyzeSliceSource::open(const std::string& path, std::int64_t volumeIndex)
{
    *this = AnalyzeSliceSource();
    std::string imageName;
    FileStream image;
    AnalyzeHeader header;
    const VolumeStatus opened = header.openPair(path, imageName, image);
    if (!opened)
        return opened;
    FileStamp stamp;
    if (!stampOf(fileno(image.get()), stamp))
        return silentFailure(VolumeFailure::ReadRefused);

    // The image opened, so its sizes are positive and their product fits 32 bits.
    VolumeGrid grid;
    for (int k = 0; k < 3; ++k)
        grid.dims[k] = header.record.dim[k + 1];
    const int width = AnalyzeHeader::readableElementWidth(header.record.datatype);
    // At most 32767 volumes of less than 2^33 bytes: no product overflows.
    const std::int64_t volumeBytes = header.imageElementCount() * width;
    if (volumeIndex < 0 || volumeIndex >= header.volumeCount()) {
        std::string headerName;
        std::string ignored;
        AnalyzeHeader::analyzeFileNames(path, headerName, ignored);
        return {VolumeFailure::NoSuchVolume, headerName + ": " + noSuchVolumeText(volumeIndex, header.volumeCount())};
    }
    // Volume i needs (i + 1) * volumeBytes bytes: with 48-byte volumes, index 2 needs 144. The
    // message counts from 1 and calls it volume 3.
    if (volumeIndex > 0 && !fileHoldsBytes(image.get(), (volumeIndex + 1) * volumeBytes))
        return {VolumeFailure::ImageTooShort,
                imageName + " ends before volume " + std::to_string(volumeIndex + 1) + " does (at byte " +
                    std::to_string((volumeIndex + 1) * volumeBytes) + ")"};
    const std::int32_t bandRows = rowsPerBand(grid);
    const std::size_t bandBytes = static_cast<std::size_t>(grid.dims[0]) * bandRows * width;
    // Float elements are read straight into the caller's voxels.
    AlignedBuffer<unsigned char> raw;
    if (header.record.datatype != DT_FLOAT && !raw.allocate(bandBytes))
        return noMemoryForRows(grid.dims[0], bandRows, static_cast<std::int64_t>(bandBytes));

    // Members change only after the last check has passed. Until then image_ is null, so
    // volumeCount gives 0 and readElements answers NoVolume.
    header_ = header;
    imageName_ = imageName;
    image_ = std::move(image);
    opened_ = stamp;
    width_ = width;
    volumeOffset_ = volumeIndex * volumeBytes;
    bandRows_ = bandRows;
    raw_ = std::move(raw);
    grid_ = grid;
    return VolumeStatus();
}

NiftiElementType AnalyzeSliceSource::elementType() const
{
    switch (header_.record.datatype) {
    case DT_UNSIGNED_CHAR: return NiftiElementType::kUint8;
    case DT_SIGNED_SHORT: return NiftiElementType::kInt16;
    default: return NiftiElementType::kFloat32;
    }
}

// Checks neither rows nor the size of target; callers run checkRowsRequest first. target needs
// dims[0] * rowCount * width_ bytes.
VolumeStatus AnalyzeSliceSource::readElements(const RowSpan& rows, void* target)
{
    if (!image_)
        return silentFailure(VolumeFailure::NoVolume);
    // Element x + nx*(y + ny*z) of the image is voxel (x, y, z): the rows are
    // one run of elements.
    const std::size_t elements = static_cast<std::size_t>(grid_.dims[0]) * rows.rowCount;
    const std::size_t bytes = elements * width_;
    // With dims 4 x 3 x 2, int16 elements and volume index 1, volumeOffset_ is 48. Row 2 of slice
    // 1 adds (1 * 3 + 2) * 4 * 2 = 40, so reading starts at byte 88.
    const std::int64_t offset =
        volumeOffset_ + (static_cast<std::int64_t>(rows.z) * grid_.dims[1] + rows.firstRow) * grid_.dims[0] * width_;
    const int descriptor = fileno(image_.get());
    std::size_t got = 0;
    if (!readFileAt(descriptor, target, bytes, offset, got))
        return silentFailure(VolumeFailure::ReadRefused);
    // A file that ends early or is not the one that was opened has changed.
    FileStamp now;
    // The stamp is taken after the read, so that a change made while the bytes were arriving can
    // show too.
    if (got < bytes || !stampOf(descriptor, now) || now != opened_)
        return fileChanged(imageName_);
    if (header_.swapped && width_ == 2)
        swapEach2(target, elements);
    if (header_.swapped && width_ == 4)
        swapEach4(target, elements);
    return VolumeStatus();
}

VolumeStatus AnalyzeSliceSource::readRows(const RowSpan& rows, float* voxels, std::size_t capacity)
{
    VolumeStatus status = checkRowsRequest(grid_, rows, voxels, capacity);
    if (!status)
        return status;
    // Float elements are the voxels' bits; the others go through the raw
    // buffer, a band at a time.
    if (header_.record.datatype == DT_FLOAT)
        return readElements(rows, voxels);
    const auto nx = static_cast<std::size_t>(grid_.dims[0]);
    // Ten rows with bandRows_ 4 are read as 4, 4 and 2 rows, landing at voxels + 0, 4 * nx and 8 *
    // nx. A failed band ends the loop, but voxels of earlier bands stay written, so callers must
    // go by the status.
    for (std::int32_t done = 0; done < rows.rowCount && status; done += bandRows_) {
        const RowSpan band{rows.z, rows.firstRow + done, std::min(bandRows_, rows.rowCount - done)};
        status = readElements(band, raw_.data());
        const std::size_t count = nx * band.rowCount;
        if (status && header_.record.datatype == DT_SIGNED_SHORT)
            convertSignedShorts(raw_.data(), count, voxels + nx * done);
        if (status && header_.record.datatype == DT_UNSIGNED_CHAR)
            convertUnsignedBytes(raw_.data(), count, voxels + nx * done);
    }
    return status;
}

int AnalyzeSliceSource::elementValueCount() const
{
    switch (header_.record.datatype) {
    case DT_UNSIGNED_CHAR: return kByteValues;
    case DT_SIGNED_SHORT: return kShortValues;
    // Zero sends readElementRows to the base class.
    default: return 0;
    }
}

void AnalyzeSliceSource::fillElementValues(float* values) const
{
    // Every element value in the order of its bits, through the very
    // conversion that readRows applies.
    if (header_.record.datatype == DT_UNSIGNED_CHAR) {
        unsigned char elements[kByteValues];
        for (int e = 0; e < kByteValues; ++e)
            elements[e] = static_cast<unsigned char>(e);
        convertUnsignedBytes(elements, kByteValues, values);
    } else if (header_.record.datatype == DT_SIGNED_SHORT) {
        std::uint16_t elements[kByteValues];
        // Pieces of 256 keep the stack array at 512 bytes. Entry i is the int16 whose bits are i:
        // entry 32768 is -32768 and entry 65535 is -1.
        for (int first = 0; first < kShortValues; first += kByteValues) {
            for (int e = 0; e < kByteValues; ++e)
                elements[e] = static_cast<std::uint16_t>(first + e);
            convertSignedShorts(elements, kByteValues, values + first);
        }
    }
}

VolumeStatus AnalyzeSliceSource::readElementRows(const RowSpan& rows, void* elements, std::size_t capacity)
{
    if (elementValueCount() == 0)
        return SliceSource::readElementRows(rows, elements, capacity);
    // capacity counts bytes here but elements in the check. The division rounds down, so 101 bytes
    // hold 50 int16 elements.
    const VolumeStatus status = checkRowsRequest(grid_, rows, elements, capacity / static_cast<std::size_t>(width_));
    return status ? readElements(rows, elements) : status;
}

}  // namespace slicegraft
