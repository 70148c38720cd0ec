#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "volume/nifti/nifti_reader.h"
#include "volume/nifti_elements.h"
#include "volume/tests/nifti_slice_read.h"

namespace slicegraft {

namespace {

// The input's first byte says how the rest becomes the file.
enum InputMode : std::uint8_t {
    kAsItIs = 0,      // the bytes are the file (a .nii, or a .nii.gz made elsewhere)
    kCompressed = 1,  // the bytes are gzip-compressed first: mutations reach the header behind the stream
    kPair = 2,        // the first 348 bytes are a pair's .hdr, the rest its .img
};
constexpr int kInputModes = 3;
constexpr std::size_t kPairHeaderBytes = 348;
constexpr unsigned kCountBlockBytes = 64u << 10;
// The cursor's window, input and state for a small file, and its restart points.
constexpr std::size_t kMostHeldWhileStreaming = std::size_t{16} << 20;

struct GzipCloser {
    void operator()(gzFile_s* stream) const { gzclose(stream); }
};

bool writeCompressed(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<gzFile_s, GzipCloser> stream(gzopen(path.c_str(), "wb1"));
    if (!stream)
        return false;
    // gzwrite returns the number of uncompressed bytes it took, so any other count is a failure;
    // on this path the deleter closes the stream.
    if (size > 0 && gzwrite(stream.get(), data, static_cast<unsigned>(size)) != static_cast<int>(size))
        return false;
    // Closing writes out what zlib still buffers and can fail, so its result counts. Releasing
    // first keeps the deleter from closing the stream a second time.
    return gzclose(stream.release()) == Z_OK;
}

// What the file holds: its bytes, or what they decompress to before the
// stream's end or its first damaged byte (zlib reads a file that is not
// gzip as it is).
std::int64_t bytesTheFileHolds(const std::string& path)
{
    std::unique_ptr<gzFile_s, GzipCloser> stream(gzopen(path.c_str(), "rb"));
    if (!stream)
        return 0;
    std::vector<unsigned char> block(kCountBlockBytes);
    std::int64_t total = 0;
    for (;;) {
        const int got = gzread(stream.get(), block.data(), kCountBlockBytes);
        // gzread gives 0 at the end and -1 on an error; either one ends the count.
        if (got <= 0)
            return total;
        total += got;
    }
}

bool sameVoxels(const std::vector<float>& a, const std::vector<float>& b)
{
    // Two NaNs match whatever their bits; otherwise the bits must be equal, so 0.0 and -0.0
    // differ. The loop runs over a's length, so b must be at least as long.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::isnan(a[i]) && std::isnan(b[i])) && std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return false;
    return true;
}

void checkGeometry(const NiftiGeometry& geometry)
{
    const bool none = geometry.transform == NiftiTransform::kNone;
    requireThat(!none || (geometry.transformCode == 0 && geometry.check.ok()),
                "a file without a transform has no code and nothing to refuse");
    requireThat(none || geometry.transformCode > 0, "a transform comes from a positive code");
    requireThat(geometry.check.ok() == geometry.check.reason().empty(), "a refused affine says why");
    const NiftiAffine lps = rasToLps(geometry.rasAffine);
    for (int column = 0; column < 4; ++column) {
        requireThat(std::memcmp(&lps.m[2][column], &geometry.rasAffine.m[2][column], sizeof(double)) == 0,
                    "the LPS affine keeps the z row");
    }
}

// Every slice, three ways: the voxels equal the raw elements converted, and
// the raw elements read two rows at a time are the slice's.
void readEverySlice(NiftiReader& reader)
{
    const NiftiVolumeInfo& info = reader.info();
    std::vector<unsigned char> raw(static_cast<std::size_t>(info.sliceBytes()));
    std::vector<unsigned char> rows(raw.size());
    std::vector<float> voxels(static_cast<std::size_t>(info.sliceVoxels()));
    std::vector<float> converted(voxels.size());
    // A slice of 4 columns and 5 rows of 16-bit elements has 40 bytes, so 8 per row.
    const std::size_t rowBytes = raw.size() / static_cast<std::size_t>(info.dims[1]);
    for (std::int32_t z = 0; z < info.dims[2]; ++z) {
        requireThat(reader.readRawSlice(z, raw.data(), raw.size()).ok(), "an accepted file delivers every raw slice");
        requireThat(readNiftiSlice(reader, z, voxels.data(), voxels.size()).ok(),
                    "an accepted file delivers every slice");
        convertNiftiElements(info.elementType, raw.data(), voxels.size(), info.scaling, converted.data());
        requireThat(sameVoxels(voxels, converted), "a slice's voxels are its raw elements converted");
        // With 5 rows the reads start at 0, 2 and 4 and take 2, 2 and 1 rows, so the whole buffer
        // is filled before it is compared.
        for (std::int32_t first = 0; first < info.dims[1]; first += 2) {
            const std::int32_t count = std::min(2, info.dims[1] - first);
            unsigned char* at = rows.data() + rowBytes * first;
            requireThat(reader.readRawRows(z, first, count, at, rowBytes * count).ok(), "every row reads");
        }
        requireThat(std::memcmp(rows.data(), raw.data(), raw.size()) == 0, "rows read by two are the slice's");
    }
    requireThat(reader.checkUnchanged().ok(), "a file nobody touched is unchanged");
}

// A gzip file is checked as it streams: the first pass, in order, may refuse
// it (with a reason) where its data end short or are damaged; a volume that
// arrives whole reads the same backwards, through the restart points, within
// the cursor's bounded memory.
bool streamsTheSameBothWays(NiftiReader& reader)
{
    const NiftiVolumeInfo& info = reader.info();
    const auto sliceBytes = static_cast<std::size_t>(info.sliceBytes());
    std::vector<unsigned char> slice(sliceBytes);
    std::vector<unsigned char> volume;
    for (std::int32_t z = 0; z < info.dims[2]; ++z) {
        const NiftiStatus status = reader.readRawSlice(z, slice.data(), slice.size());
        if (!status.ok()) {
            requireThat(!status.reason().empty(), "a refusal as the stream is read says why");
            return false;
        }
        volume.insert(volume.end(), slice.begin(), slice.end());
    }
    for (std::int32_t z = info.dims[2] - 1; z >= 0; --z) {
        requireThat(reader.readRawSlice(z, slice.data(), slice.size()).ok(), "a stream read once reads again");
        requireThat(std::memcmp(slice.data(), volume.data() + sliceBytes * static_cast<std::size_t>(z), sliceBytes) ==
                        0,
                    "a slice read backwards is the slice read forwards");
    }
    requireThat(reader.heldBytes() <= kMostHeldWhileStreaming, "the stream is read in bounded memory");
    return true;
}

}  // namespace

int fuzzNiftiReader(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string path = scratchFolder() + "/volume.nii";
    const std::string header = scratchFolder() + "/volume.hdr";
    const std::string image = scratchFolder() + "/volume.img";
    const int mode = data[0] % kInputModes;
    const std::size_t headerBytes = std::min(size - 1, kPairHeaderBytes);
    const bool written = mode == kCompressed ? writeCompressed(path, data + 1, size - 1)
        : mode == kPair                      ? writeWholeFile(header, data + 1, headerBytes) &&
            writeWholeFile(image, data + 1 + headerBytes, size - 1 - headerBytes)
                        : writeWholeFile(path, data + 1, size - 1);
    if (!written)
        return 0;

    NiftiReader reader;
    const NiftiStatus status = mode == kPair ? reader.openPair(header, image) : reader.open(path);
    if (!status.ok()) {
        requireThat(!reader.isOpen() && reader.heldBytes() == 0, "a refused file leaves the reader empty");
        requireThat(!status.reason().empty(), "a refusal says why");
        return 0;
    }

    const NiftiVolumeInfo& info = reader.info();
    if (info.compressed && !streamsTheSameBothWays(reader))
        return 0;
    const std::int64_t holds =
        mode == kPair ? static_cast<std::int64_t>(size - 1 - headerBytes) : bytesTheFileHolds(path);
    for (std::int32_t axisSize : info.dims)
        requireThat(axisSize >= 1, "every size is at least 1");
    requireThat(info.volumeVoxels() <= std::numeric_limits<std::int32_t>::max(), "the voxel count fits 32 bits");
    requireThat(info.pair == (mode == kPair), "a pair is read as a pair");
    requireThat(info.pair || info.dataOffset >= info.headerBytes, "a single file's image starts after the header");
    requireThat(info.dataOffset + info.volumeBytes() <= holds, "the file holds the whole first volume");
    requireThat(info.compressed || reader.heldBytes() == 0, "an uncompressed file holds nothing");
    checkGeometry(info.geometry);
    readEverySlice(reader);
    return 0;
}

}  // namespace slicegraft
