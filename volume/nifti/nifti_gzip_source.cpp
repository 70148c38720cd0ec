#include "volume/nifti/nifti_gzip_source.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

#include "common/console_messages.h"
#include "volume/nifti/gzip_members.h"
#include "volume/nifti/nifti_header.h"

namespace slicegraft {

namespace {

// The block in which bytes before vox_offset and after the first volume are
// read and dropped.
constexpr std::size_t kDropBlockBytes = 16u << 10;

// A read that neither completed nor met the end of the data (which each
// caller words for itself).
bool failed(const GzipRead& result)
{
    return result.outcome != GzipOutcome::kComplete && result.outcome != GzipOutcome::kEnded &&
        result.outcome != GzipOutcome::kCut;
}

NiftiStatus failedRead(const GzipRead& result)
{
    if (result.outcome == GzipOutcome::kReadFailed)
        return NiftiStatus::failed(NiftiError::kReadFailed, "cannot read the file: " + result.message);
    if (result.outcome == GzipOutcome::kOutOfMemory)
        return NiftiStatus::failed(NiftiError::kOutOfMemory, "no memory for the decompression");
    return NiftiStatus::failed(NiftiError::kCorruptCompression, "the gzip data are damaged: " + result.message);
}

// The header: 348 bytes, and the rest of 540 when sizeof_hdr asks for it.
NiftiStatus readHeader(GzipMembers& stream, NiftiVolumeInfo& info)
{
    unsigned char header[kNifti2HeaderBytes];
    GzipRead result = stream.read(header, kNifti1HeaderBytes);
    if (failed(result))
        return failedRead(result);
    std::size_t got = result.got;
    if (got == kNifti1HeaderBytes && niftiHeaderSize(header, got) == kNifti2HeaderBytes) {
        result = stream.read(header + got, kNifti2HeaderBytes - got);
        if (failed(result))
            return failedRead(result);
        got += result.got;
    }
    return parseNiftiHeader(header, got, info);
}

NiftiStatus checkCompressedBound(const NiftiVolumeInfo& info, std::int64_t compressedBytes)
{
    const std::int64_t largest = compressedBytes > std::numeric_limits<std::int64_t>::max() / kMaxDeflateRatio
        ? std::numeric_limits<std::int64_t>::max()
        : compressedBytes * kMaxDeflateRatio;
    if (info.dataOffset > largest)
        return NiftiStatus::failed(NiftiError::kBadOffset,
                                   formatMessage("vox_offset is %lld, beyond the %lld bytes that a gzip file of %lld "
                                                 "bytes can hold",
                                                 static_cast<long long>(info.dataOffset),
                                                 static_cast<long long>(largest),
                                                 static_cast<long long>(compressedBytes)));
    if (info.volumeBytes() > largest - info.volumeStart())
        return NiftiStatus::failed(NiftiError::kDataTooShort,
                                   formatMessage("%s ends at byte %lld, beyond the %lld bytes that a gzip "
                                                 "file of %lld bytes can hold",
                                                 describeNiftiVolume(info).c_str(),
                                                 static_cast<long long>(info.volumeStart() + info.volumeBytes()),
                                                 static_cast<long long>(largest),
                                                 static_cast<long long>(compressedBytes)));
    return NiftiStatus::done();
}

// Extensions and padding between the header and vox_offset, and the volumes
// before the one read.
NiftiStatus skipToData(GzipMembers& stream, const NiftiVolumeInfo& info)
{
    unsigned char block[kDropBlockBytes];
    std::int64_t position = info.headerBytes;
    while (position < info.volumeStart()) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::int64_t>(info.volumeStart() - position, sizeof(block)));
        const GzipRead result = stream.read(block, wanted);
        position += static_cast<std::int64_t>(result.got);
        if (failed(result))
            return failedRead(result);
        if (result.outcome != GzipOutcome::kComplete && position < info.dataOffset)
            return NiftiStatus::failed(NiftiError::kBadOffset,
                                       formatMessage("the decompressed data end at byte %lld, before vox_offset %lld",
                                                     static_cast<long long>(position),
                                                     static_cast<long long>(info.dataOffset)));
        if (result.outcome != GzipOutcome::kComplete)
            return NiftiStatus::failed(
                NiftiError::kDataTooShort,
                formatMessage("the decompressed image data end at byte %lld, before %s starts at "
                              "byte %lld",
                              static_cast<long long>(position), describeNiftiVolume(info).c_str(),
                              static_cast<long long>(info.volumeStart())));
    }
    return NiftiStatus::done();
}

NiftiStatus readVolume(GzipMembers& stream, const NiftiVolumeInfo& info, HeldSlices& held)
{
    held.reset(static_cast<std::size_t>(info.sliceBytes()), info.dims[2]);
    const int width = niftiElementWidth(info.elementType);
    std::int64_t arrived = 0;
    for (;;) {
        std::size_t bytes = 0;
        bool outOfMemory = false;
        unsigned char* chunk = held.addChunk(bytes, outOfMemory);
        if (outOfMemory)
            return NiftiStatus::failed(NiftiError::kOutOfMemory,
                                       formatMessage("no memory for the decompressed image (%lld bytes)",
                                                     static_cast<long long>(info.volumeBytes())));
        if (chunk == nullptr)
            return NiftiStatus::done();
        const GzipRead result = stream.read(chunk, bytes);
        arrived += static_cast<std::int64_t>(result.got);
        if (failed(result))
            return failedRead(result);
        if (result.outcome != GzipOutcome::kComplete)
            return NiftiStatus::failed(
                NiftiError::kDataTooShort,
                formatMessage("the decompressed image data end after %lld of the %lld bytes of %s",
                              static_cast<long long>(arrived), static_cast<long long>(info.volumeBytes()),
                              describeNiftiVolume(info).c_str()));
        if (info.byteSwapped)
            swapNiftiElements(info.elementType, chunk, bytes / width);
    }
}

// inflate checks each member's CRC-32 and length (ISIZE) as it reaches the
// member's end, the one place where a changed byte shows: everything after
// the first volume (later volumes, further members) is decompressed and
// dropped to get there.
NiftiStatus checkStreamEnd(GzipMembers& stream)
{
    unsigned char block[kDropBlockBytes];
    for (;;) {
        const GzipRead result = stream.read(block, sizeof(block));
        if (failed(result))
            return failedRead(result);
        if (result.outcome == GzipOutcome::kCut)
            return NiftiStatus::failed(NiftiError::kCorruptCompression,
                                       "the gzip data end before their check sum (a file cut short)");
        if (result.outcome == GzipOutcome::kEnded)
            return NiftiStatus::done();
    }
}

}  // namespace

NiftiStatus loadGzipNifti(int fd, std::int64_t compressedBytes, std::int64_t volumeIndex, NiftiVolumeInfo& info,
                          HeldSlices& held)
{
    held.reset(0, 0);
    GzipMembers stream;
    if (!stream.start(fd))
        return NiftiStatus::failed(NiftiError::kOutOfMemory, "no memory to start the decompression");

    NiftiVolumeInfo read;
    NiftiStatus status = readHeader(stream, read);
    if (status.ok())
        status = chooseNiftiVolume(read, volumeIndex);
    if (status.ok())
        status = checkCompressedBound(read, compressedBytes);
    if (status.ok())
        status = skipToData(stream, read);
    if (status.ok())
        status = readVolume(stream, read, held);
    if (status.ok())
        status = checkStreamEnd(stream);
    if (!status.ok()) {
        held.reset(0, 0);
        return status;
    }
    read.compressed = true;
    info = read;
    return status;
}

}  // namespace slicegraft
