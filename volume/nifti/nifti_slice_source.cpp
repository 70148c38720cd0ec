/*
 * Turns rows of a NIfTI volume into single-precision voxels. Opening sizes a buffer for one band
 * of raw elements; a row request then reads band by band through the reader, compares the file
 * with its state at opening after each read, and converts the band. Unscaled float32 data skip the
 * buffer. For 8- and 16-bit types a caller can take the raw elements instead and look them up in a
 * table made by the same conversion, so both ways give the same voxels.
 */
#include "volume/nifti/nifti_slice_source.h"

#include <algorithm>

#include "volume/slice_buffer.h"

namespace slicegraft {

namespace {

constexpr int kByteValues = 256;
constexpr int kShortValues = 65536;

// kNone maps to success, so readRaw can pass its result through here whatever it is. A bad slice
// request is reported without the file's name, and kinds not listed, such as kReadFailed, become
// Invalid.
VolumeStatus failureOf(const std::string& name, const NiftiStatus& status)
{
    const std::string reason = name + ": " + status.reason();
    switch (status.kind()) {
    case NiftiError::kNone: return VolumeStatus();
    case NiftiError::kNotRegularFile: return {VolumeFailure::NotRegularFile, reason};
    case NiftiError::kOutOfMemory: return {VolumeFailure::OutOfMemory, reason};
    case NiftiError::kFileChanged: return fileChanged(name);
    case NiftiError::kNotNifti:
    case NiftiError::kBadMagic: return {VolumeFailure::NotNifti, reason};
    case NiftiError::kSliceOutOfRange:
    case NiftiError::kBufferTooSmall: return badSliceRequest(status.reason());
    default: return {VolumeFailure::Invalid, reason};
    }
}

int tableSizeOf(NiftiElementType type)
{
    switch (type) {
    case NiftiElementType::kUint8:
    case NiftiElementType::kInt8: return kByteValues;
    case NiftiElementType::kInt16:
    case NiftiElementType::kUint16: return kShortValues;
    default: return 0;
    }
}

}  // namespace

VolumeStatus NiftiSliceSource::open(const std::string& path, std::int64_t volumeIndex)
{
    *this = NiftiSliceSource();
    return opened(path, reader_.open(path, volumeIndex));
}

VolumeStatus NiftiSliceSource::openPair(const std::string& headerPath, const std::string& imagePath,
                                        std::int64_t volumeIndex)
{
    *this = NiftiSliceSource();
    return opened(headerPath, reader_.openPair(headerPath, imagePath, volumeIndex));
}

VolumeStatus NiftiSliceSource::opened(const std::string& name, const NiftiStatus& status)
{
    if (!status.ok())
        return failureOf(name, status);
    const NiftiVolumeInfo& info = reader_.info();
    VolumeGrid grid;
    for (int k = 0; k < 3; ++k)
        grid.dims[k] = info.dims[k];
    const std::int32_t bandRows = rowsPerBand(grid);
    const std::size_t bandBytes =
        static_cast<std::size_t>(grid.dims[0]) * bandRows * niftiElementWidth(info.elementType);
    // Without the band buffer readRows could not work, so the reader is closed again and readRaw
    // then answers NoVolume. The members below are set only when nothing more can fail.
    if (!raw_.allocate(bandBytes)) {
        reader_ = NiftiReader();
        return noMemoryForRows(grid.dims[0], bandRows, static_cast<std::int64_t>(bandBytes));
    }
    name_ = name;
    bandRows_ = bandRows;
    grid_ = grid;
    return VolumeStatus();
}

VolumeStatus NiftiSliceSource::readRaw(const RowSpan& rows, void* target, std::size_t capacity)
{
    if (!reader_.isOpen())
        return silentFailure(VolumeFailure::NoVolume);
    NiftiStatus status = reader_.readRawRows(rows.z, rows.firstRow, rows.rowCount, target, capacity);
    // A file that is not the one that was opened has changed, even where
    // the bytes read were there.
    if (status.ok())
        status = reader_.checkUnchanged();
    return failureOf(name_, status);
}

VolumeStatus NiftiSliceSource::readRows(const RowSpan& rows, float* voxels, std::size_t capacity)
{
    VolumeStatus status = checkRowsRequest(grid_, rows, voxels, capacity);
    if (!status)
        return status;
    const NiftiVolumeInfo& info = reader_.info();
    const auto nx = static_cast<std::size_t>(grid_.dims[0]);
    // Unscaled float32 elements are the voxels' bits.
    if (info.elementType == NiftiElementType::kFloat32 && !info.scaling.applied)
        return readRaw(rows, voxels, capacity * sizeof(float));
    // With bandRows_ 32, a request for 70 rows runs as bands of 32, 32 and 6, written from voxels
    // + nx * 0, 32 and 64. A failed band ends the loop unconverted, while the bands before it
    // remain in voxels.
    for (std::int32_t done = 0; done < rows.rowCount && status; done += bandRows_) {
        const RowSpan band{rows.z, rows.firstRow + done, std::min(bandRows_, rows.rowCount - done)};
        status = readRaw(band, raw_.data(), raw_.size());
        if (status)
            convertNiftiElements(info.elementType, raw_.data(), nx * band.rowCount, info.scaling, voxels + nx * done);
    }
    return status;
}

int NiftiSliceSource::elementValueCount() const
{
    // The test for an open reader is needed because the info of a closed one has the default type
    // kUint8, which would promise a table of 256 values.
    return reader_.isOpen() ? tableSizeOf(reader_.info().elementType) : 0;
}

void NiftiSliceSource::fillElementValues(float* values) const
{
    // Every element value in the order of its bits, through the very
    // conversion that readRows applies.
    const int count = elementValueCount();
    // The index is the element's bit pattern, not its value: int8 -1 lands in values[255] and
    // int16 -2 in values[65534]. The caller provides room for elementValueCount() floats; with a
    // count of 0 nothing is written.
    const NiftiVolumeInfo& info = reader_.info();
    if (count == kByteValues) {
        unsigned char elements[kByteValues];
        for (int e = 0; e < kByteValues; ++e)
            elements[e] = static_cast<unsigned char>(e);
        convertNiftiElements(info.elementType, elements, kByteValues, info.scaling, values);
    } else if (count == kShortValues) {
        // The 65536 patterns go through in 256 rounds of 256, which keeps the array on the stack
        // at 512 bytes.
        std::uint16_t elements[kByteValues];
        for (int first = 0; first < kShortValues; first += kByteValues) {
            for (int e = 0; e < kByteValues; ++e)
                elements[e] = static_cast<std::uint16_t>(first + e);
            convertNiftiElements(info.elementType, elements, kByteValues, info.scaling, values + first);
        }
    }
}

VolumeStatus NiftiSliceSource::readElementRows(const RowSpan& rows, void* elements, std::size_t capacity)
{
    if (elementValueCount() == 0)
        return SliceSource::readElementRows(rows, elements, capacity);
    const std::size_t width = static_cast<std::size_t>(niftiElementWidth(reader_.info().elementType));
    // capacity is in bytes here but in elements for the check, and the division rounds down: 1001
    // bytes hold 500 int16 elements.
    const VolumeStatus status = checkRowsRequest(grid_, rows, elements, capacity / width);
    return status ? readRaw(rows, elements, capacity) : status;
}

}  // namespace slicegraft
