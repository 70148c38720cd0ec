#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include <sys/types.h>

#include "volume/byte_swap.h"
#include "volume/element_conversion.h"
#include "volume/float_volume.h"
#include "volume/intensity_scan.h"
#include "volume/parallel_pieces.h"

namespace {

constexpr std::int16_t kSavedDimCount = 4;
constexpr std::int16_t kSavedVolumeCount = 1;
constexpr std::int16_t kFloatBitsPerVoxel = 32;
constexpr std::int32_t kMaxHeaderSize = std::numeric_limits<std::int16_t>::max();
constexpr std::size_t kReadBufferAlignment = 64;

// A large volume is read in runs of slices, one run per thread. A run holds at
// least this many slices and raw bytes; a volume is cut in at most kMaxRuns.
constexpr std::size_t kSlicesPerRunAtLeast = 8;
constexpr std::size_t kBytesPerRunAtLeast = std::size_t{8} << 20;
constexpr std::size_t kMaxRuns = 8;

// What one run of slices found; runs are kept by their first slice, in the
// entry of that slice's number divided by the run length.
struct SliceRun {
    bool used = false;
    bool read = false;
    std::size_t firstSlice = 0;
    std::size_t sliceCount = 0;
    IntensityScan scan;
};

// What the runs of one load share: each run writes its own slices of volume
// and its own entry of runs, nothing else.
struct SliceRunLoad {
    AnalyzeHeader& header;
    const std::string& imageName;
    FileStream& firstStream;  // open at the first slice, for the first run
    FloatVolume& volume;
    bool scanning;
    std::size_t slicesPerRun;
    std::vector<SliceRun> runs;
};

// The buffer of one raw slice. The kernel copies file data several times
// faster into a buffer that starts on a cache line, so the storage is
// over-allocated and used from its first aligned byte.
class SliceBuffer {
public:
    explicit SliceBuffer(std::size_t bytes)
        : space_(bytes + kReadBufferAlignment - 1), storage_(new (std::nothrow) unsigned char[space_])
    {
        void* aligned = storage_.get();
        if (aligned != nullptr)
            data_ = static_cast<unsigned char*>(std::align(kReadBufferAlignment, bytes, aligned, space_));
    }
    unsigned char* data() const { return data_; }

private:
    std::size_t space_;
    std::unique_ptr<unsigned char[]> storage_;
    unsigned char* data_ = nullptr;
};

// Reads slices [begin, end) into the volume, scanning each while its voxels
// are still in the cache.
void loadSliceRun(SliceRunLoad& load, std::size_t begin, std::size_t end)
{
    SliceRun& run = load.runs[begin / load.slicesPerRun];
    run.used = true;
    run.firstSlice = begin;
    run.sliceCount = end - begin;

    const std::int16_t* dim = load.header.record.dim;
    const std::int32_t sliceElements = dim[1] * dim[2];
    const int width = AnalyzeHeader::readableElementWidth(load.header.record.datatype);
    const std::size_t sliceBytes = static_cast<std::size_t>(sliceElements) * width;
    FileStream ownStream;
    std::FILE* stream = load.firstStream.get();
    if (begin > 0) {
        ownStream = openFile(load.imageName, "rb");
        const auto offset = static_cast<off_t>(begin * sliceBytes);
        if (!ownStream || fseeko(ownStream.get(), offset, SEEK_SET) != 0) return;
        stream = ownStream.get();
    }
    SliceBuffer slice(sliceBytes);
    if (slice.data() == nullptr) return;
    for (std::size_t z = begin; z < end; ++z) {
        if (!load.header.readElements(stream, slice.data(), sliceElements, width)) return;
        load.volume.fromAnalyzeData(load.header, slice.data(), static_cast<std::int32_t>(z));
        if (load.scanning)
            run.scan.add(load.volume.voxels.get() + static_cast<std::size_t>(sliceElements) * z, sliceElements);
    }
    run.read = true;
}

// The runs' scans in slice order, as one scan of the whole volume would go. A
// run whose first voxel is not a number is scanned again here, after the
// runs before it.
void mergeRunScans(const SliceRunLoad& load, IntensityScan& scan)
{
    const std::size_t sliceVoxels = static_cast<std::size_t>(load.volume.dims[0]) * load.volume.dims[1];
    for (const SliceRun& run : load.runs) {
        if (!run.used || scan.append(run.scan)) continue;
        scan.add(load.volume.voxels.get() + sliceVoxels * run.firstSlice, sliceVoxels * run.sliceCount);
    }
}

}  // namespace

bool FloatVolume::loadAnalyze(const std::string& path)
{
    return loadAnalyzeScanning(path, nullptr);
}

bool FloatVolume::loadAnalyzeRescaled(const std::string& path, double low, double high)
{
    IntensityScan scan;
    if (!loadAnalyzeScanning(path, &scan)) return false;
    if (scan.started()) mapIntensityRange(*this, scan.minValue, scan.maxValue, low, high);
    return true;
}

bool FloatVolume::loadAnalyzeScanning(const std::string& path, IntensityScan* scan)
{
    AnalyzeHeader header;
    std::string headerName;
    std::string imageName;
    if (!AnalyzeHeader::analyzeFileNames(path, headerName, imageName) || !header.readHeaderFile(headerName))
        return false;
    FileStream image = header.openImageForRead(imageName);
    if (!image) return false;

    // Slice by slice through a buffer of one slice, into a volume of its own
    // that replaces this one only once every slice has arrived: the whole raw
    // file is never held next to the whole volume, and a failed read leaves
    // this volume as it was. A large volume is read in runs of slices on
    // several threads, each with its own stream and slice buffer.
    const std::int16_t* dim = header.record.dim;
    FloatVolume loaded;
    if (!loaded.reshape(dim[1], dim[2], dim[3])) return false;
    const std::size_t sliceBytes =
        static_cast<std::size_t>(dim[1]) * dim[2] * AnalyzeHeader::readableElementWidth(header.record.datatype);
    const std::size_t sliceCount = static_cast<std::size_t>(dim[3]);
    const std::size_t slicesPerRun =
        std::max({kSlicesPerRunAtLeast, (kBytesPerRunAtLeast + sliceBytes - 1) / sliceBytes,
                  (sliceCount + kMaxRuns - 1) / kMaxRuns});

    SliceRunLoad load{header, imageName, image, loaded, scan != nullptr, slicesPerRun, {}};
    try {
        load.runs.resize((sliceCount + slicesPerRun - 1) / slicesPerRun);
    } catch (const std::bad_alloc&) {
        return false;
    }
    runInPieces(sliceCount, slicesPerRun,
                [&load](std::size_t begin, std::size_t end) { loadSliceRun(load, begin, end); });

    for (const SliceRun& run : load.runs)
        if (run.used && !run.read) return false;
    if (scan != nullptr) mergeRunScans(load, *scan);
    takeVoxels(loaded);
    return true;
}

void FloatVolume::fromAnalyzeData(const AnalyzeHeader& header, const void* raw, std::int32_t slice)
{
    const std::int16_t datatype = header.record.datatype;
    const bool wholeVolume = slice < 0;
    if (wholeVolume) {
        // The zero fill of a new buffer shows only when no element replaces it.
        const bool writesEveryVoxel = raw != nullptr && AnalyzeHeader::readableElementWidth(datatype) != 0;
        const std::int16_t* dim = header.record.dim;
        if (!(writesEveryVoxel ? reshape(dim[1], dim[2], dim[3]) : resize(dim[1], dim[2], dim[3]))) return;
    } else if (!voxels || slice >= dims[2]) {
        return;
    }
    if (raw == nullptr) return;

    // Element x + nx*(y + ny*z) of the file is voxel (x, y, z), so both modes
    // are one contiguous run of voxels.
    const std::size_t sliceVoxels = static_cast<std::size_t>(dims[0]) * dims[1];
    const std::size_t first = wholeVolume ? 0 : sliceVoxels * slice;
    const std::size_t count = wholeVolume ? static_cast<std::size_t>(voxelCount) : sliceVoxels;
    float* target = voxels.get() + first;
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
    for (std::int32_t size : dims)
        if (size > kMaxHeaderSize) return false;

    AnalyzeHeader header;
    AnalyzeHeaderRecord& record = header.record;
    record.dim[0] = kSavedDimCount;
    record.dim[1] = static_cast<std::int16_t>(dims[0]);
    record.dim[2] = static_cast<std::int16_t>(dims[1]);
    record.dim[3] = static_cast<std::int16_t>(dims[2]);
    record.dim[4] = kSavedVolumeCount;
    record.datatype = DT_FLOAT;
    record.bitpix = kFloatBitsPerVoxel;
    if (hasVoxelSize) {
        record.pixdim[1] = static_cast<float>(voxelSize[0]);
        record.pixdim[2] = static_cast<float>(voxelSize[1]);
        record.pixdim[3] = static_cast<float>(voxelSize[2]);
    }

    // In place, so that saving never needs a second buffer of the volume's size.
    if (swapBytes) swapEach4(voxels.get(), voxelCount);
    return header.writeAnalyze(path, voxels.get(), swapBytes);
}
