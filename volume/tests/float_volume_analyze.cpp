#include <limits>
#include <memory>
#include <new>

#include "pixels/intensity_map.h"
#include "pixels/intensity_scan.h"
#include "volume/raw_elements.h"
#include "volume/tests/analyze_whole_pair.h"
#include "volume/tests/float_volume.h"
#include "volume/tests/intensity_map_search.h"

namespace slicegraft {

namespace {

constexpr std::int16_t kSavedDimCount = 4;
constexpr std::int16_t kSavedVolumeCount = 1;
constexpr std::int16_t kFloatBitsPerVoxel = 32;
constexpr std::int32_t kMaxHeaderSize = std::numeric_limits<std::int16_t>::max();
constexpr std::size_t kReadBufferAlignment = 64;

}  // namespace

VolumeStatus FloatVolume::loadAnalyze(const std::string& path)
{
    return loadAnalyzeScanning(path, nullptr);
}

VolumeStatus FloatVolume::loadAnalyzeRescaled(const std::string& path, double low, double high)
{
    try {
        // Into a volume of its own, so that a refused volume leaves this one.
        FloatVolume loaded;
        IntensityScan scan;
        VolumeStatus status = loaded.loadAnalyzeScanning(path, &scan);
        if (!status)
            return status;
        if (!scan.foundFinite())
            return noFiniteVoxel();
        intensityMapForScan(scan, low, high).apply(loaded.voxels_.get(), static_cast<std::size_t>(loaded.voxelCount_));
        takeVoxels(loaded);
        return status;
    } catch (const std::bad_alloc&) {
        // The voxel buffers are allocated without exceptions: what throws
        // here is a file name or a reason text.
        return {VolumeFailure::OutOfMemory, "out of memory"};
    }
}

VolumeStatus FloatVolume::loadAnalyzeScanning(const std::string& path, IntensityScan* scan)
{
    AnalyzeHeader header;
    std::string imageName;
    FileStream image;
    const VolumeStatus opened = header.openPair(path, imageName, image);
    if (!opened)
        return opened;

    // Slice by slice through a buffer of one slice, into a volume of its own
    // that replaces this one only once every slice has arrived: the whole raw
    // file is never held next to the whole volume, and a failed read leaves
    // this volume as it was. The sizes fit 32 bits: the image opened.
    const std::int16_t* dim = header.record.dim;
    FloatVolume loaded;
    if (!loaded.reshape(dim[1], dim[2], dim[3]))
        return noMemory("the volume");
    const int width = AnalyzeHeader::readableElementWidth(header.record.datatype);
    const std::int32_t sliceElements = dim[1] * dim[2];
    // The kernel copies file data several times faster into a buffer that
    // starts on a cache line: the buffer is over-allocated and used from the
    // first aligned byte.
    std::size_t sliceBytes = static_cast<std::size_t>(sliceElements) * width;
    std::size_t space = sliceBytes + kReadBufferAlignment - 1;
    std::unique_ptr<unsigned char[]> storage(new (std::nothrow) unsigned char[space]);
    if (!storage)
        return noMemory("a slice");
    void* aligned = storage.get();
    unsigned char* slice = static_cast<unsigned char*>(std::align(kReadBufferAlignment, sliceBytes, aligned, space));
    for (std::int32_t z = 0; z < dim[3]; ++z) {
        if (!readImageElements(header, image.get(), slice, sliceElements, width))
            return silentFailure(VolumeFailure::ReadRefused);
        loaded.fromAnalyzeData(header, slice, z);
        // While the slice's voxels are still in the cache.
        if (scan != nullptr)
            scan->add(loaded.voxels_.get() + static_cast<std::size_t>(sliceElements) * z, sliceElements);
    }
    takeVoxels(loaded);
    return VolumeStatus();
}

void FloatVolume::fromAnalyzeData(const AnalyzeHeader& header, const void* raw, std::int32_t slice)
{
    const std::int16_t datatype = header.record.datatype;
    const bool wholeVolume = slice < 0;
    if (wholeVolume) {
        // The zero fill of a new buffer shows only when no element replaces it.
        const bool writesEveryVoxel = raw != nullptr && AnalyzeHeader::readableElementWidth(datatype) != 0;
        const std::int16_t* dim = header.record.dim;
        if (!(writesEveryVoxel ? reshape(dim[1], dim[2], dim[3]) : resize(dim[1], dim[2], dim[3])))
            return;
    } else if (!voxels_ || slice >= dims_[2]) {
        return;
    }
    if (raw == nullptr)
        return;

    // Element x + nx*(y + ny*z) of the file is voxel (x, y, z), so both modes
    // are one contiguous run of voxels.
    const std::size_t sliceVoxels = static_cast<std::size_t>(dims_[0]) * dims_[1];
    const std::size_t first = wholeVolume ? 0 : sliceVoxels * slice;
    const std::size_t count = wholeVolume ? static_cast<std::size_t>(voxelCount_) : sliceVoxels;
    float* target = voxels_.get() + first;
    switch (datatype) {
    case DT_FLOAT: copyFloats(raw, count, target); break;
    case DT_SIGNED_SHORT: convertSignedShorts(raw, count, target); break;
    case DT_UNSIGNED_CHAR: convertUnsignedBytes(raw, count, target); break;
    default: break;
    }
}

bool FloatVolume::saveAnalyze(const std::string& path, bool swapBytes)
{
    // A header holds each size in 16 bits; a larger volume cannot be described.
    for (std::int32_t size : dims_)
        if (size > kMaxHeaderSize)
            return false;

    AnalyzeHeader header;
    AnalyzeHeaderRecord& record = header.record;
    record.dim[0] = kSavedDimCount;
    record.dim[1] = static_cast<std::int16_t>(dims_[0]);
    record.dim[2] = static_cast<std::int16_t>(dims_[1]);
    record.dim[3] = static_cast<std::int16_t>(dims_[2]);
    record.dim[4] = kSavedVolumeCount;
    record.datatype = DT_FLOAT;
    record.bitpix = kFloatBitsPerVoxel;
    if (hasVoxelSize_) {
        record.pixdim[1] = static_cast<float>(voxelSize_[0]);
        record.pixdim[2] = static_cast<float>(voxelSize_[1]);
        record.pixdim[3] = static_cast<float>(voxelSize_[2]);
    }

    // In place, so that saving never needs a second buffer of the volume's size.
    if (swapBytes)
        swapEach4(voxels_.get(), voxelCount_);
    return writeWholePair(header, path, voxels_.get(), swapBytes);
}

}  // namespace slicegraft
