/*
 * Turns the leading bytes of a NIfTI-1 or NIfTI-2 header into a NiftiVolumeInfo, or into a status
 * that says what is wrong. parseHeaderBytes settles version and byte order from sizeof_hdr,
 * readHeader copies and swaps the header, and readFields checks it field by field; the first
 * failed check ends the parse. The program's own checks on sizes, type, scaling and offset come
 * before the NIfTI library converts the header, and the library then supplies the matrices and
 * voxel size. chooseNiftiVolume works on an info already parsed and moves it from the first volume
 * to another.
 */
#include "volume/nifti/nifti_header.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include <nifti2_io.h>

#include "common/console_messages.h"
#include "volume/volume_grid.h"
#include "volume/volume_status.h"

namespace slicegraft {

namespace {

constexpr int kMaxDimCount = 7;
constexpr int kSpatialAxes = 3;
constexpr int kFirstExtraDim = 4;
constexpr std::int64_t kMaxVoxelCount = std::numeric_limits<std::int32_t>::max();
// No file is this long; offsets below it add to a volume's bytes without
// overflow.
constexpr double kBeyondEveryFile = 4611686018427387904.0;  // 2^62
constexpr std::size_t kMagicBytes = 4;
constexpr char kNifti1Magic[kMagicBytes] = {'n', '+', '1', '\0'};
constexpr char kNifti1PairMagic[kMagicBytes] = {'n', 'i', '1', '\0'};
constexpr char kNifti2Magic[kMagicBytes] = {'n', '+', '2', '\0'};
constexpr char kNifti2PairMagic[kMagicBytes] = {'n', 'i', '2', '\0'};
// The rest of NIfTI-2's eight-byte signature: it breaks in a text-mode copy.
constexpr char kNifti2SignatureTail[kMagicBytes] = {'\r', '\n', '\032', '\n'};
constexpr char kLibraryTypePrefix[] = "NIFTI_TYPE_";

// The debug level is one global of the library, so it is set once per process, even when several
// threads parse their first header together.
void quietLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { nifti_set_debug_level(0); });
}

// Needs at least four bytes. They are copied because the buffer need not be aligned for an int32.
// On a little-endian host a big-endian 348 (0x0000015C) reads as 0x5C010000 until it is swapped.
std::int32_t sizeofHeader(const unsigned char* bytes, bool swapped)
{
    std::int32_t size;
    std::memcpy(&size, bytes, sizeof(size));
    if (swapped)
        nifti_swap_4bytes(1, &size);
    return size;
}

// The magic bytes as text, with the bytes that are not printable as \xNN.
std::string describeMagic(const char* magic, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count && magic[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(magic[i]);
        text += (byte >= ' ' && byte < 0x7f) ? std::string(1, magic[i]) : formatMessage("\\x%02x", byte);
    }
    return text;
}

// Compares raw characters, which have no byte order, so it can run before the header is swapped.
// For version 2, magic must point to all eight signature bytes. The four bytes compared include
// the closing NUL, so "n+1" followed by another character is refused.
NiftiStatus checkMagic(const char* magic, int version, NiftiLayout layout)
{
    const char* single = version == 1 ? kNifti1Magic : kNifti2Magic;
    const char* pair = version == 1 ? kNifti1PairMagic : kNifti2PairMagic;
    // The general test below would refuse a pair's header too; testing for it first gives the
    // reader the more useful message.
    if (layout == NiftiLayout::kSingleFile && std::memcmp(magic, pair, kMagicBytes) == 0)
        return NiftiStatus::failed(
            NiftiError::kBadMagic,
            formatMessage("the magic \"%s\" marks the header of a .hdr/.img pair, not a single file",
                          describeMagic(magic, kMagicBytes).c_str()));
    const char* wanted = layout == NiftiLayout::kSingleFile ? single : pair;
    if (std::memcmp(magic, wanted, kMagicBytes) != 0)
        return NiftiStatus::failed(NiftiError::kBadMagic,
                                   formatMessage("the magic \"%s\" is not that of a NIfTI-%d %s (\"%s\")",
                                                 describeMagic(magic, kMagicBytes).c_str(), version,
                                                 layout == NiftiLayout::kSingleFile ? "file" : "pair", wanted));
    // Only NIfTI-2 has these further four bytes; in NIfTI-1 the magic field ends after the first
    // four.
    if (version == 2 && std::memcmp(magic + kMagicBytes, kNifti2SignatureTail, kMagicBytes) != 0)
        return NiftiStatus::failed(NiftiError::kBadMagic,
                                   "the NIfTI-2 signature after \"n+2\" is damaged (a copy that changed line ends?)");
    return NiftiStatus::done();
}

// Fails in either case; the code only decides whether the message calls it unknown to NIfTI or
// names a real type that is not read here.
NiftiStatus unsupportedType(int code)
{
    if (!nifti_is_valid_datatype(code))
        return NiftiStatus::failed(NiftiError::kUnsupportedType,
                                   formatMessage("datatype %d is not a NIfTI element type", code));
    std::string name = nifti_datatype_to_string(code);
    // sizeof counts the prefix's closing NUL, hence the - 1. What stays is the short name, such as
    // FLOAT128 from NIFTI_TYPE_FLOAT128.
    if (name.compare(0, sizeof(kLibraryTypePrefix) - 1, kLibraryTypePrefix) == 0)
        name.erase(0, sizeof(kLibraryTypePrefix) - 1);
    return NiftiStatus::failed(NiftiError::kUnsupportedType,
                               formatMessage("the element type %s (datatype %d) is not supported: only uint8, int8, "
                                             "int16, uint16, int32, uint32, float32 and float64 are read",
                                             name.c_str(), code));
}

// Fills the volume's dims and the volume count. dim[0] has to be checked before the loop, since it
// bounds the index into the eight entries.
NiftiStatus readDims(const std::int64_t dim[8], NiftiVolumeInfo& info)
{
    const std::int64_t dimCount = dim[0];
    if (dimCount < 1 || dimCount > kMaxDimCount)
        return NiftiStatus::failed(
            NiftiError::kBadDimensions,
            formatMessage("dim[0] is %lld: a NIfTI file has 1 to 7 dimensions", static_cast<long long>(dimCount)));
    for (int d = 1; d <= dimCount; ++d)
        if (dim[d] < 1)
            return NiftiStatus::failed(NiftiError::kBadDimensions,
                                       formatMessage("dim[%d] is %lld: every size up to dim[0] must be at least 1", d,
                                                     static_cast<long long>(dim[d])));

    // Sizes past dim[0] do not count: such an axis has one voxel.
    std::int64_t sizes[kSpatialAxes];
    // With dim = {2, 64, 32, ...} the sizes become 64 x 32 x 1, whatever dim[3] holds.
    for (int axis = 0; axis < kSpatialAxes; ++axis)
        sizes[axis] = axis + 1 <= dimCount ? dim[axis + 1] : 1;
    // Each size first, so that the running product stays within 64 bits.
    bool fits = true;
    for (std::int64_t size : sizes)
        fits = fits && size <= kMaxVoxelCount;
    // The short circuit keeps gridElementCount from being called with a size above the 32-bit
    // limit; a negative result from it is taken as too many voxels.
    if (!fits || gridElementCount({sizes[0], sizes[1], sizes[2]}) < 0)
        return NiftiStatus::failed(NiftiError::kTooManyVoxels,
                                   formatMessage("the first volume's %lld x %lld x %lld voxels are more than the %lld "
                                                 "the program can take",
                                                 static_cast<long long>(sizes[0]), static_cast<long long>(sizes[1]),
                                                 static_cast<long long>(sizes[2]),
                                                 static_cast<long long>(kMaxVoxelCount)));
    for (int axis = 0; axis < kSpatialAxes; ++axis)
        info.dims[axis] = static_cast<std::int32_t>(sizes[axis]);
    // Every 3-D volume in storage order: dim[4] fastest, then dim[5..7].
    info.volumeCount = 1;
    // The division tests for overflow before multiplying, so the count stops at
    // kMaxNiftiVolumeCount instead of wrapping. Sizes of 10 and 3 in dim[4] and dim[5] give 1, 10,
    // then 30. The divisor starts at 1 and sizes are at least 1, so it is never zero.
    for (int d = kFirstExtraDim; d <= dimCount; ++d)
        info.volumeCount =
            dim[d] > kMaxNiftiVolumeCount / info.volumeCount ? kMaxNiftiVolumeCount : info.volumeCount * dim[d];
    info.volumeIndex = 0;
    info.moreVolumes = info.volumeCount > 1;
    return NiftiStatus::done();
}

// A slope that is zero or not finite means no scaling: the result stays default-constructed and
// the intercept is ignored, even if it is NaN. Only a usable slope makes a bad intercept an error.
NiftiStatus readScaling(double slope, double intercept, NiftiScaling& scaling)
{
    scaling = NiftiScaling();
    if (!std::isfinite(slope) || slope == 0.0)
        return NiftiStatus::done();
    // nibabel refuses this pair too: the slope says scale, the intercept cannot.
    if (!std::isfinite(intercept))
        return NiftiStatus::failed(NiftiError::kBadScaling,
                                   formatMessage("scl_slope is %g but scl_inter is %g", slope, intercept));
    scaling.applied = true;
    scaling.slope = slope;
    scaling.intercept = intercept;
    return NiftiStatus::done();
}

// A single file's image follows its header; a pair's starts anywhere in its
// own file.
NiftiStatus readOffset(double offset, std::int64_t headerBytes, NiftiLayout layout, std::int64_t& dataOffset)
{
    // NIfTI-1 stores vox_offset as a float and NIfTI-2 as a 64-bit integer; both arrive here as a
    // double. A value such as 352.5 is refused at this point.
    if (!std::isfinite(offset) || offset != std::floor(offset))
        return NiftiStatus::failed(NiftiError::kBadOffset,
                                   formatMessage("vox_offset is %g, not a whole number of bytes", offset));
    if (layout == NiftiLayout::kPair && offset < 0.0)
        return NiftiStatus::failed(NiftiError::kBadOffset,
                                   formatMessage("vox_offset is %.0f, before the image file's start", offset));
    // For a NIfTI-1 single file, 347 is refused here and 348 passes.
    if (layout == NiftiLayout::kSingleFile && offset < static_cast<double>(headerBytes))
        return NiftiStatus::failed(
            NiftiError::kBadOffset,
            formatMessage("vox_offset is %.0f: the image cannot start inside the %lld-byte header", offset,
                          static_cast<long long>(headerBytes)));
    // Has to come before the cast: converting a double that does not fit the integer type is
    // undefined behaviour.
    if (offset >= kBeyondEveryFile)
        return NiftiStatus::failed(NiftiError::kBadOffset, formatMessage("vox_offset is %g, beyond any file", offset));
    dataOffset = static_cast<std::int64_t>(offset);
    return NiftiStatus::done();
}

// Lets unique_ptr release the library's record on each return path through nifti_image_free, which
// also frees what the record owns.
struct ImageDeleter {
    void operator()(nifti_image* image) const { nifti_image_free(image); }
};
using LibraryImage = std::unique_ptr<nifti_image, ImageDeleter>;

// Copies the top three rows of the 4 x 4 matrix. The fourth row is left out, and column 3 holds
// the translation.
NiftiAffine affineOf(const nifti_dmat44& matrix)
{
    NiftiAffine affine;
    for (int row = 0; row < kSpatialAxes; ++row)
        for (int column = 0; column < kSpatialAxes + 1; ++column)
            affine.m[row][column] = matrix.m[row][column];
    return affine;
}

// The qform's fields as the file holds them. The library reads a quaternion
// parameter or an offset that is not finite as 0, and a pixdim[1..3] of 0 or
// not finite as 1: its qform would place the volume on a grid the file does
// not give.
struct QformFields {
    double quatern[kSpatialAxes];  // quatern_b, c, d
    double offset[kSpatialAxes];   // qoffset_x, y, z
    double pixdim[kSpatialAxes];   // pixdim[1..3]
};

// Both header structs use these field names, so one template serves them. Widening NIfTI-1's
// floats to double keeps NaN and infinity visible to the checks in qformAffine.
template <typename Header> QformFields qformFieldsOf(const Header& header)
{
    return {{header.quatern_b, header.quatern_c, header.quatern_d},
            {header.qoffset_x, header.qoffset_y, header.qoffset_z},
            {header.pixdim[1], header.pixdim[2], header.pixdim[3]}};
}

// Mirrors the library's rule for pixdim[1..3]; qformAffine uses it both to detect a replacement
// and to undo it, so the two uses must agree.
bool sizeReplacedByLibrary(double size)
{
    return size == 0.0 || !std::isfinite(size);
}

// The library's qform where it took every field as the file has it; else
// the library's matrix of the fields as they are, each axis whose pixdim it
// replaced scaled by that pixdim: not finite or of zero length, so that the
// affine's check refuses it as it refuses such an sform.
NiftiAffine qformAffine(const nifti_image& image, const QformFields& fields)
{
    bool replaced = false;
    for (int axis = 0; axis < kSpatialAxes; ++axis)
        replaced = replaced || !std::isfinite(fields.quatern[axis]) || !std::isfinite(fields.offset[axis]) ||
            sizeReplacedByLibrary(fields.pixdim[axis]);
    if (!replaced)
        return affineOf(image.qto_xyz);
    // The raw quaternion and offsets go in here, so a NaN among them reaches the matrix. dx, dy
    // and dz are still the library's sizes, 1 for a replaced axis.
    NiftiAffine affine =
        affineOf(nifti_quatern_to_dmat44(fields.quatern[0], fields.quatern[1], fields.quatern[2], fields.offset[0],
                                         fields.offset[1], fields.offset[2], image.dx, image.dy, image.dz, image.qfac));
    // As the library used 1, multiplying by the file's value puts that value back: a pixdim[2] of
    // 0 makes column 1 all zeros, and a NaN makes it NaN. The translation column is not touched.
    for (int axis = 0; axis < kSpatialAxes; ++axis)
        if (sizeReplacedByLibrary(fields.pixdim[axis]))
            for (int row = 0; row < kSpatialAxes; ++row)
                affine.m[row][axis] *= fields.pixdim[axis];
    return affine;
}

// The library's image record gives the transforms (the qform built from its
// quaternion, checked against the fields as the file holds them) and the
// voxel size as it reads them.
void readGeometry(const nifti_image& image, const QformFields& qform, NiftiGeometry& geometry)
{
    // Starts from the defaults, so a header with neither transform code above 0 leaves with only
    // the voxel size set.
    geometry = NiftiGeometry();
    geometry.voxelSize[0] = image.dx;
    geometry.voxelSize[1] = image.dy;
    geometry.voxelSize[2] = image.dz;
    // The sform wins when both codes are positive; the qform is looked at only when sform_code is
    // 0 or less.
    if (image.sform_code > 0) {
        geometry.transform = NiftiTransform::kSform;
        geometry.transformCode = image.sform_code;
        geometry.rasAffine = affineOf(image.sto_xyz);
    } else if (image.qform_code > 0) {
        geometry.transform = NiftiTransform::kQform;
        geometry.transformCode = image.qform_code;
        geometry.rasAffine = qformAffine(image, qform);
    } else {
        return;
    }
    // Reached only with a transform chosen. The outcome is stored in the geometry and does not
    // fail the parse, so callers have to look at it.
    geometry.check = checkNiftiAffine(geometry.rasAffine);
}

// These overloads let readFields stay one template over both header types. The null argument means
// that no file name is attached to the record.
LibraryImage convertHeader(const nifti_1_header& header)
{
    return LibraryImage(nifti_convert_n1hdr2nim(header, nullptr));
}
LibraryImage convertHeader(const nifti_2_header& header)
{
    return LibraryImage(nifti_convert_n2hdr2nim(header, nullptr));
}
bool libraryAccepts(const nifti_1_header& header)
{
    return nifti_hdr1_looks_good(&header) != 0;
}
bool libraryAccepts(const nifti_2_header& header)
{
    return nifti_hdr2_looks_good(&header) != 0;
}

// Everything past sizeof_hdr and magic, on a header in host byte order.
template <typename Header> NiftiStatus readFields(const Header& header, NiftiLayout layout, NiftiVolumeInfo& info)
{
    // NIfTI-1 has 16-bit sizes and NIfTI-2 64-bit ones; widening them first lets readDims serve
    // both.
    std::int64_t dim[8];
    for (int d = 0; d < 8; ++d)
        dim[d] = header.dim[d];
    NiftiStatus status = readDims(dim, info);
    if (!status.ok())
        return status;
    if (!niftiTypeFromCode(header.datatype, info.elementType))
        return unsupportedType(header.datatype);
    status = readScaling(header.scl_slope, header.scl_inter, info.scaling);
    if (!status.ok())
        return status;
    // Relies on info.headerBytes, which readHeader sets before it calls this method.
    status = readOffset(static_cast<double>(header.vox_offset), info.headerBytes, layout, info.dataOffset);
    if (!status.ok())
        return status;
    // The library's own check, which the checks above should imply.
    if (!libraryAccepts(header))
        return NiftiStatus::failed(NiftiError::kHeaderRejected, "the NIfTI library does not accept the header");

    // The library is given the first volume only: its voxel count then never
    // overflows, and it takes pixdim[1..3] of all three axes.
    Header firstVolume = header;
    // A header with dim = {4, 64, 64, 30, 200, ...} is handed over as {3, 64, 64, 30, 1, 1, 1, 1},
    // and a 2-D one gets a third axis of size 1. The sizes come from info.dims, which readDims has
    // already limited.
    firstVolume.dim[0] = kSpatialAxes;
    for (int axis = 0; axis < kSpatialAxes; ++axis)
        firstVolume.dim[axis + 1] = info.dims[axis];
    for (int d = kFirstExtraDim; d < 8; ++d)
        firstVolume.dim[d] = 1;
    const LibraryImage image = convertHeader(firstVolume);
    if (!image)
        return NiftiStatus::failed(NiftiError::kHeaderRejected, "the NIfTI library cannot decode the header");
    // Copies what it needs out of the record, which is freed when this method returns.
    readGeometry(*image, qformFieldsOf(header), info.geometry);
    return NiftiStatus::done();
}

// The caller must have made sure that bytes holds a whole Header. The copy gives an aligned struct
// that can be swapped without changing the caller's buffer.
template <typename Header>
NiftiStatus readHeader(const unsigned char* bytes, int version, bool swapped, NiftiLayout layout, NiftiVolumeInfo& info)
{
    Header header;
    std::memcpy(&header, bytes, sizeof(header));
    NiftiStatus status = checkMagic(header.magic, version, layout);
    if (!status.ok())
        return status;
    // Must precede readFields, which takes numbers in host order only.
    if (swapped)
        swap_nifti_header(&header, version);
    info.version = version;
    info.byteSwapped = swapped;
    info.headerBytes = sizeof(header);
    info.pair = layout == NiftiLayout::kPair;
    return readFields(header, layout, info);
}

// Checks go from the least data needed to the most: four bytes for sizeof_hdr, then the full
// header length that it implies, and only then the magic. This order keeps later reads inside
// count.
NiftiStatus parseHeaderBytes(const unsigned char* bytes, std::size_t count, NiftiLayout layout, NiftiVolumeInfo& info)
{
    quietLibrary();
    if (count < sizeof(std::int32_t))
        return NiftiStatus::failed(NiftiError::kHeaderTooShort,
                                   formatMessage("only %zu bytes: too few for a NIfTI header", count));
    const std::size_t size = niftiHeaderSize(bytes, count);
    if (size == 0)
        return NiftiStatus::failed(
            NiftiError::kNotNifti,
            formatMessage("sizeof_hdr is %d: not a NIfTI-1 (348) or NIfTI-2 (540) header", sizeofHeader(bytes, false)));
    const int version = size == kNifti1HeaderBytes ? 1 : 2;
    if (count < size)
        return NiftiStatus::failed(
            NiftiError::kHeaderTooShort,
            formatMessage("only %zu bytes, fewer than the %zu of a NIfTI-%d header", count, size, version));
    // The library reads the version from sizeof_hdr and the magic together.
    if (nifti_header_version(reinterpret_cast<const char*>(bytes), size) != version) {
        // The magic sits near the end of a NIfTI-1 header but right after sizeof_hdr in NIfTI-2,
        // so its place depends on the version.
        const std::size_t magicAt = version == 1 ? offsetof(nifti_1_header, magic) : offsetof(nifti_2_header, magic);
        const std::string magic = describeMagic(reinterpret_cast<const char*>(bytes) + magicAt, kMagicBytes);
        // describeMagic stops at the first NUL, so a magic field that begins with one gives an
        // empty text.
        if (magic.empty())
            return NiftiStatus::failed(
                NiftiError::kBadMagic,
                formatMessage("the header has no NIfTI-%d magic (an Analyze 7.5 header?)", version));
        return NiftiStatus::failed(
            NiftiError::kBadMagic,
            formatMessage("the magic \"%s\" is not that of a NIfTI-%d file", magic.c_str(), version));
    }
    // niftiHeaderSize found the size in one of the two byte orders; if the host's order does not
    // give it, the file uses the other.
    const bool swapped = sizeofHeader(bytes, false) != static_cast<std::int32_t>(size);
    return version == 1 ? readHeader<nifti_1_header>(bytes, version, swapped, layout, info)
                        : readHeader<nifti_2_header>(bytes, version, swapped, layout, info);
}

}  // namespace

std::size_t niftiHeaderSize(const unsigned char* bytes, std::size_t count)
{
    if (count < sizeof(std::int32_t))
        return 0;
    // The order of the two tries does not matter: neither 348 nor 540 turns into the other, or
    // into itself, when its bytes are swapped.
    for (bool swapped : {false, true}) {
        const std::int32_t size = sizeofHeader(bytes, swapped);
        if (size == static_cast<std::int32_t>(kNifti1HeaderBytes))
            return kNifti1HeaderBytes;
        if (size == static_cast<std::int32_t>(kNifti2HeaderBytes))
            return kNifti2HeaderBytes;
    }
    return 0;
}

// Expects an info filled by parseNiftiHeader, since it divides by the volume's byte size. Dividing
// the room left after dataOffset avoids a product that could overflow. On failure info keeps its
// earlier choice.
NiftiStatus chooseNiftiVolume(NiftiVolumeInfo& info, std::int64_t volumeIndex)
{
    if (volumeIndex < 0 || volumeIndex >= info.volumeCount)
        return NiftiStatus::failed(NiftiError::kNoSuchVolume, noSuchVolumeText(volumeIndex, info.volumeCount));
    // Below 2^62, the volume's start and end stay within 64 bits.
    if (volumeIndex > (static_cast<std::int64_t>(kBeyondEveryFile) - info.dataOffset) / info.volumeBytes())
        return NiftiStatus::failed(
            NiftiError::kBadOffset,
            formatMessage("volume %lld would start beyond any file", static_cast<long long>(volumeIndex + 1)));
    // The index counts from 0: of 3 volumes, index 2 is the last and leaves moreVolumes false.
    info.volumeIndex = volumeIndex;
    info.moreVolumes = volumeIndex + 1 < info.volumeCount;
    return NiftiStatus::done();
}

std::string describeNiftiVolume(const NiftiVolumeInfo& info)
{
    return info.volumeIndex == 0 ? std::string("the first volume")
                                 : formatMessage("volume %lld", static_cast<long long>(info.volumeIndex + 1));
}

// Parses into a local copy, so a header refused halfway leaves the caller's info as it was.
NiftiStatus parseNiftiHeader(const unsigned char* bytes, std::size_t count, NiftiVolumeInfo& info, NiftiLayout layout)
{
    NiftiVolumeInfo parsed;
    const NiftiStatus status = parseHeaderBytes(bytes, count, layout, parsed);
    if (status.ok())
        info = parsed;
    return status;
}

}  // namespace slicegraft
