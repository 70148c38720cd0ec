/*
 * Builds small NIfTI files in memory as starting inputs for the fuzz target of the NIfTI reader.
 * Each row of a table yields a header from the NIfTI library, which gets its geometry and scaling,
 * and then synthetic voxels to follow it. Header and voxels are swapped together where the row
 * asks for the other byte order. The file may then be gzipped, and goes behind one mode byte that
 * tells the target whether to compress it itself.
 */
#include "fuzz/nifti_seed_inputs.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#include <nifti2_io.h>
#include <zlib.h>

namespace slicegraft {

namespace {

using Bytes = std::vector<std::uint8_t>;

// fuzzNiftiReader's modes.
constexpr std::uint8_t kAsItIs = 0;
constexpr std::uint8_t kCompressedByTarget = 1;
// gzip's wrapper around deflate, in zlib's window-bits code.
constexpr int kGzipWindowBits = 15 + 16;
// zlib's usual default, spelled out because deflateInit2 takes no default for it.
constexpr int kMemoryLevel = 8;
// NIfTI's extender, between header and voxels; a first byte of zero says that no extension
// follows.
constexpr std::size_t kExtenderBytes = 4;

enum class Packing { kAsItIs, kCompressedByTarget, kCompressedHere };

struct NiftiSeed {
    const char* name;
    int version;
    int datatype;
    std::int64_t dims[4];  // nx, ny, nz, nt
    // The byte order opposite to the host's, so the big_endian names in the table hold on a
    // little-endian host.
    bool swapped;
    Packing packing;
    // NIfTI reads a slope of 0 as no scaling, and the intercept then has no effect.
    double slope;
    double intercept;
    int sformCode;
    int qformCode;
};

const NiftiSeed kSeeds[] = {
    {"n1_uint8", 1, NIFTI_TYPE_UINT8, {3, 4, 5, 1}, false, Packing::kAsItIs, 0.0, 0.0, 2, 0},
    {"n1_int8", 1, NIFTI_TYPE_INT8, {3, 4, 5, 1}, false, Packing::kCompressedByTarget, 0.0, 0.0, 0, 1},
    {"n1_int16", 1, NIFTI_TYPE_INT16, {3, 4, 5, 1}, false, Packing::kAsItIs, 0.5, -10.0, 1, 1},
    {"n1_int16_big_endian", 1, NIFTI_TYPE_INT16, {3, 4, 5, 1}, true, Packing::kAsItIs, 0.0, 0.0, 2, 0},
    {"n1_uint16", 1, NIFTI_TYPE_UINT16, {4, 3, 2, 1}, false, Packing::kCompressedByTarget, 1.0, 0.0, 0, 0},
    {"n1_int32_scaled", 1, NIFTI_TYPE_INT32, {3, 4, 5, 1}, false, Packing::kAsItIs, 1.0, 0.5, 2, 0},
    {"n1_uint32_big_endian", 1, NIFTI_TYPE_UINT32, {2, 2, 2, 1}, true, Packing::kAsItIs, 0.0, 0.0, 0, 1},
    {"n1_float32", 1, NIFTI_TYPE_FLOAT32, {3, 4, 5, 1}, false, Packing::kAsItIs, 0.0, 0.0, 2, 1},
    {"n1_float64_big_endian", 1, NIFTI_TYPE_FLOAT64, {3, 4, 5, 1}, true, Packing::kCompressedHere, 0.0, 0.0, 0, 1},
    {"n1_int16_4d", 1, NIFTI_TYPE_INT16, {3, 4, 5, 2}, false, Packing::kAsItIs, 0.0, 0.0, 2, 0},
    {"n1_int16_gz", 1, NIFTI_TYPE_INT16, {3, 4, 5, 1}, false, Packing::kCompressedHere, 2.0, 1.0, 2, 0},
    {"n2_int16", 2, NIFTI_TYPE_INT16, {3, 4, 5, 1}, false, Packing::kAsItIs, 0.0, 0.0, 2, 0},
    {"n2_float32_big_endian", 2, NIFTI_TYPE_FLOAT32, {3, 4, 5, 1}, true, Packing::kCompressedByTarget, 0.0, 0.0, 0, 1},
    {"n2_uint8_4d", 2, NIFTI_TYPE_UINT8, {3, 4, 5, 2}, false, Packing::kAsItIs, 3.0, 0.0, 1, 1},
    {"n2_float64_gz", 2, NIFTI_TYPE_FLOAT64, {2, 3, 4, 1}, false, Packing::kCompressedHere, 0.0, 0.0, 2, 2},
};

// The library allocates its headers with the C allocator, so unique_ptr must release them with
// free, not delete.
struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

template <typename Element> void appendElements(Bytes& bytes, std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i) {
        // Within the range of every type, negative only where the type is signed.
        const double offset = std::is_signed<Element>::value ? -50.0 : 0.0;
        // Before the offset the value lies in 0..119.5, so signed types stay within -50..69.5 and
        // the cast cannot overflow even int8. For i = 1 it is 37.25: float gets -12.75, int8 the
        // truncated -12, uint8 37.
        const auto value = static_cast<Element>(static_cast<double>((i * 37) % 120) + (i % 3) * 0.25 + offset);
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof(value));
    }
}

// Bytes come out in the host's order; fileOf swaps them later. A datatype without its own case is
// written as double, so a new type in the table needs a case here.
Bytes elements(int datatype, std::int64_t count)
{
    Bytes bytes;
    switch (datatype) {
    case NIFTI_TYPE_UINT8: appendElements<std::uint8_t>(bytes, count); break;
    case NIFTI_TYPE_INT8: appendElements<std::int8_t>(bytes, count); break;
    case NIFTI_TYPE_INT16: appendElements<std::int16_t>(bytes, count); break;
    case NIFTI_TYPE_UINT16: appendElements<std::uint16_t>(bytes, count); break;
    case NIFTI_TYPE_INT32: appendElements<std::int32_t>(bytes, count); break;
    case NIFTI_TYPE_UINT32: appendElements<std::uint32_t>(bytes, count); break;
    case NIFTI_TYPE_FLOAT32: appendElements<float>(bytes, count); break;
    default: appendElements<double>(bytes, count); break;
    }
    return bytes;
}

// An oblique sform, and a qform by quaternion, both plausible.
template <typename Header> void setGeometry(Header& header, const NiftiSeed& seed)
{
    header.sform_code = seed.sformCode;
    const double rows[3][4] = {{0.9, 0.1, 0.0, -20.0}, {-0.1, 0.9, 0.0, 15.5}, {0.0, 0.0, 2.5, 40.0}};
    for (int column = 0; column < 4; ++column) {
        header.srow_x[column] = rows[0][column];
        header.srow_y[column] = rows[1][column];
        header.srow_z[column] = rows[2][column];
    }
    header.qform_code = seed.qformCode;
    // NIfTI derives the quaternion's first part from these three, so their squares may sum to at
    // most 1: 0.01 + 0.04 + 0.0025 = 0.0525 leaves sqrt(0.9475), about 0.973.
    header.quatern_b = 0.1;
    header.quatern_c = -0.2;
    header.quatern_d = 0.05;
    header.qoffset_x = -30.0;
    header.qoffset_y = 12.0;
    header.qoffset_z = 5.0;
    // The sign that NIfTI keeps in pixdim[0]: -1 flips the third axis of the qform.
    header.pixdim[0] = -1.0;
    header.scl_slope = seed.slope;
    header.scl_inter = seed.intercept;
}

// Changes the caller's header. Every field must be set before swapHeader runs, or it would stay in
// the host's order. For n1_int16 the result is 348 + 4 + 60 * 2 = 472 bytes.
template <typename Header> Bytes fileOf(Header& header, const NiftiSeed& seed, void (*swapHeader)(Header*))
{
    setGeometry(header, seed);
    header.vox_offset = sizeof(Header) + kExtenderBytes;
    int elementBytes = 0;
    int swapBytes = 0;
    nifti_datatype_sizes(seed.datatype, &elementBytes, &swapBytes);
    const std::int64_t count = seed.dims[0] * seed.dims[1] * seed.dims[2] * seed.dims[3];
    Bytes data = elements(seed.datatype, count);
    if (seed.swapped) {
        swapHeader(&header);
        // One-byte types have a swap size of 0 and need no swap.
        if (swapBytes > 1)
            nifti_swap_Nbytes(count, swapBytes, data.data());
    }
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&header);
    Bytes bytes(raw, raw + sizeof(Header));
    bytes.resize(bytes.size() + kExtenderBytes, 0);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

Bytes gzipped(const Bytes& bytes)
{
    z_stream stream = {};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return Bytes();
    // Room for the worst case lets one deflate call finish the stream. Any result but Z_STREAM_END
    // gives an empty vector, not a truncated file.
    Bytes out(deflateBound(&stream, bytes.size()) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return done ? out : Bytes();
}

Bytes seedFile(const NiftiSeed& seed)
{
    // The header's dims start with the number of dimensions: {3, 4, 5, 2} becomes {4, 3, 4, 5, 2,
    // 1, 1, 1}.
    const std::int64_t ndim = seed.dims[3] > 1 ? 4 : 3;
    const std::int64_t dims[8] = {ndim, seed.dims[0], seed.dims[1], seed.dims[2], seed.dims[3], 1, 1, 1};
    if (seed.version == 1) {
        std::unique_ptr<nifti_1_header, FreeDeleter> header(nifti_make_new_n1_header(dims, seed.datatype));
        return header ? fileOf(*header, seed, nifti_swap_as_nifti1) : Bytes();
    }
    std::unique_ptr<nifti_2_header, FreeDeleter> header(nifti_make_new_n2_header(dims, seed.datatype));
    return header ? fileOf(*header, seed, nifti_swap_as_nifti2) : Bytes();
}

}  // namespace

std::vector<SeedInput> niftiReaderSeeds()
{
    nifti_set_debug_level(0);
    std::vector<SeedInput> seeds;
    for (const NiftiSeed& seed : kSeeds) {
        Bytes file = seedFile(seed);
        if (seed.packing == Packing::kCompressedHere)
            file = gzipped(file);
        if (file.empty())
            continue;
        // A file gzipped here goes in as it is; the other mode would have the target compress it
        // again.
        Bytes input(1, seed.packing == Packing::kCompressedByTarget ? kCompressedByTarget : kAsItIs);
        input.insert(input.end(), file.begin(), file.end());
        seeds.push_back({seed.name, input});
    }
    return seeds;
}

}  // namespace slicegraft
