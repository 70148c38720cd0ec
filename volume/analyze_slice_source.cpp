/*
 * Serves the first volume of an Analyze pair one whole slice at a time. Opening works on locals
 * and fills the members once nothing can fail any more. Reading checks the request, fetches the
 * slice at its offset, compares the file's stamp, reverses bytes if needed and converts. Floats
 * skip the raw buffer and the conversion, since their bytes are already the voxels.
 */
#include "volume/analyze_slice_source.h"

#include "volume/byte_swap.h"
#include "volume/element_conversion.h"

namespace {

// Only a file that is not regular gets its name reported.
VolumeStatus openFailure(OpenFailure why, const std::string& name)
{
    return why == OpenFailure::NotRegularFile ? notRegularFile(name) : unreadableVolume();
}

}  // namespace

VolumeStatus AnalyzeSliceSource::open(const std::string& path)
{
    *this = AnalyzeSliceSource();
    std::string headerName;
    std::string imageName;
    if (!AnalyzeHeader::analyzeFileNames(path, headerName, imageName)) return unreadableVolume();
    OpenFailure why = OpenFailure::None;
    AnalyzeHeader header;
    if (!header.readHeaderFile(headerName, &why)) return openFailure(why, headerName);
    FileStream image = header.openImageForRead(imageName, &why);
    if (!image) return openFailure(why, imageName);
    FileStamp stamp;
    if (!stampOf(fileno(image.get()), stamp)) return unreadableVolume();

    // The image opened, so its sizes are positive and their product fits 32 bits.
    const std::int16_t* dim = header.record.dim;
    const int width = AnalyzeHeader::readableElementWidth(header.record.datatype);
    const std::size_t sliceBytes = static_cast<std::size_t>(dim[1]) * dim[2] * width;
    // Float elements are read straight into the caller's voxels.
    AlignedBuffer<unsigned char> raw;
    if (header.record.datatype != DT_FLOAT && !raw.allocate(sliceBytes))
        return noMemoryForSlice(dim[1], dim[2], static_cast<std::int64_t>(sliceBytes));

    header_ = header;
    imageName_ = imageName;
    image_ = std::move(image);
    opened_ = stamp;
    width_ = width;
    sliceBytes_ = sliceBytes;
    raw_ = std::move(raw);
    for (int k = 0; k < 3; ++k) grid_.dims[k] = dim[k + 1];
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

VolumeStatus AnalyzeSliceSource::readSlice(std::int32_t z, float* voxels, std::size_t capacity)
{
    VolumeStatus status = checkSliceRequest(grid_, z, voxels, capacity);
    if (!status) return status;
    if (!image_) return unreadableVolume();

    // Element x + nx*(y + ny*z) of the image is voxel (x, y, z): slice z is one
    // run of elements from byte z * sliceBytes.
    const bool floats = header_.record.datatype == DT_FLOAT;
    void* target = floats ? static_cast<void*>(voxels) : static_cast<void*>(raw_.data());
    const int descriptor = fileno(image_.get());
    std::size_t got = 0;
    // A 256 x 256 int16 slice is 131072 bytes, so slice 3 starts at byte 393216. The cast comes
    // before the product to keep it in 64 bits.
    const bool read = readFileAt(descriptor, target, sliceBytes_, static_cast<std::int64_t>(sliceBytes_) * z, got);
    FileStamp now;
    // The stamp is judged before the read's own result, so a changed file is reported as changed
    // even when the read failed. A short count matters only after a read that succeeded.
    if (!stampOf(descriptor, now) || now != opened_ || (read && got < sliceBytes_)) return fileChanged(imageName_);
    if (!read) return unreadableVolume();

    const auto count = static_cast<std::size_t>(grid_.sliceVoxels());
    // Reversal works in place and has to come before the conversion, which takes host-order
    // values. Single-byte elements need none.
    if (header_.swapped && width_ == 2) swapEach2(target, count);
    if (header_.swapped && width_ == 4) swapEach4(target, count);
    switch (header_.record.datatype) {
    case DT_SIGNED_SHORT: convertSignedShorts(target, count, voxels); break;
    case DT_UNSIGNED_CHAR: convertUnsignedBytes(target, count, voxels); break;
    // Floats were read into voxels and reversed there.
    default: break;
    }
    return VolumeStatus();
}
