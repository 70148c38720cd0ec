#include "volume/nifti/nifti_gzip_source.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

#include "common/console_messages.h"
#include "volume/nifti/gzip_cursor.h"
#include "volume/nifti/gzip_members.h"
#include "volume/nifti/nifti_header.h"

namespace slicegraft {

namespace {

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
// before the one read: decompressed and dropped.
NiftiStatus skipToData(GzipCursor& cursor, const NiftiVolumeInfo& info)
{
    const GzipRead result =
        cursor.read(info.headerBytes, nullptr, static_cast<std::size_t>(info.volumeStart() - info.headerBytes));
    const std::int64_t position = info.headerBytes + static_cast<std::int64_t>(result.got);
    if (failed(result))
        return failedRead(result);
    if (result.outcome != GzipOutcome::kComplete && position < info.dataOffset)
        return NiftiStatus::failed(NiftiError::kBadOffset,
                                   formatMessage("the decompressed data end at byte %lld, before vox_offset %lld",
                                                 static_cast<long long>(position),
                                                 static_cast<long long>(info.dataOffset)));
    if (result.outcome != GzipOutcome::kComplete)
        return NiftiStatus::failed(NiftiError::kDataTooShort,
                                   formatMessage("the decompressed image data end at byte %lld, before %s starts at "
                                                 "byte %lld",
                                                 static_cast<long long>(position), describeNiftiVolume(info).c_str(),
                                                 static_cast<long long>(info.volumeStart())));
    return NiftiStatus::done();
}

// inflate checks each member's CRC-32 and length (ISIZE) as it reaches the
// member's end, the one place where a changed byte shows: everything after
// the volume (later volumes, further members) is decompressed and dropped to
// get there.
NiftiStatus checkStreamEnd(GzipCursor& cursor)
{
    const GzipRead result = cursor.finish();
    if (failed(result))
        return failedRead(result);
    if (result.outcome == GzipOutcome::kCut)
        return NiftiStatus::failed(NiftiError::kCorruptCompression,
                                   "the gzip data end before their check sum (a file cut short)");
    return NiftiStatus::done();
}

// The decompressed bytes between restart points: a few megabytes, more for a
// volume of more than a gigabyte, so that the points stay a few hundred.
std::int64_t restartSpacingFor(const NiftiVolumeInfo& info)
{
    constexpr std::int64_t kFewestBytes = std::int64_t{4} << 20;
    constexpr std::int64_t kMostBytes = std::int64_t{16} << 20;
    constexpr std::int64_t kPointsAimedAt = 256;
    return std::clamp((info.volumeStart() + info.volumeBytes()) / kPointsAimedAt, kFewestBytes, kMostBytes);
}

// The bytes at the volume's end that the cursor keeps for the second pass:
// what heldCeiling leaves beside the window and the most restart points. The
// writers walk the volume forwards or backwards; either way, a second pass
// inflates what lies before the kept bytes once and reads them from memory.
std::int64_t keptBytesFor(const NiftiVolumeInfo& info, std::int64_t spacing, std::int64_t heldCeiling)
{
    const std::int64_t end = info.volumeStart() + info.volumeBytes();
    const auto others = static_cast<std::int64_t>(GzipCursor::heldBytesAtMost(end, spacing));
    return std::clamp<std::int64_t>(heldCeiling - others, 0, info.volumeBytes());
}

}  // namespace

NiftiStatus openGzipNifti(int fd, std::int64_t compressedBytes, std::int64_t volumeIndex, std::int64_t heldCeiling,
                          NiftiVolumeInfo& info, GzipCursor& cursor)
{
    NiftiVolumeInfo read;
    {
        GzipMembers stream;
        if (!stream.start(fd))
            return NiftiStatus::failed(NiftiError::kOutOfMemory, "no memory to start the decompression");
        NiftiStatus status = readHeader(stream, read);
        if (status.ok())
            status = chooseNiftiVolume(read, volumeIndex);
        if (status.ok())
            status = checkCompressedBound(read, compressedBytes);
        if (!status.ok())
            return status;
    }
    const std::int64_t spacing = restartSpacingFor(read);
    if (!cursor.start(fd, spacing))
        return NiftiStatus::failed(NiftiError::kOutOfMemory, "no memory to start the decompression");
    const std::int64_t kept = keptBytesFor(read, spacing, heldCeiling);
    cursor.keep(read.volumeStart() + read.volumeBytes() - kept, kept);
    const NiftiStatus status = skipToData(cursor, read);
    if (!status.ok())
        return status;
    read.compressed = true;
    info = read;
    return status;
}

NiftiStatus readGzipRows(GzipCursor& cursor, const NiftiVolumeInfo& info, std::int64_t offset, void* buffer,
                         std::size_t bytes, bool& streamChecked)
{
    const GzipRead result = cursor.read(info.volumeStart() + offset, static_cast<unsigned char*>(buffer), bytes);
    if (failed(result))
        return failedRead(result);
    if (result.outcome != GzipOutcome::kComplete)
        return NiftiStatus::failed(NiftiError::kDataTooShort,
                                   formatMessage("the decompressed image data end after %lld of the %lld bytes of %s",
                                                 static_cast<long long>(offset + static_cast<std::int64_t>(result.got)),
                                                 static_cast<long long>(info.volumeBytes()),
                                                 describeNiftiVolume(info).c_str()));
    if (info.byteSwapped)
        swapNiftiElements(info.elementType, buffer,
                          bytes / static_cast<std::size_t>(niftiElementWidth(info.elementType)));
    if (!streamChecked && offset + static_cast<std::int64_t>(bytes) == info.volumeBytes()) {
        const NiftiStatus status = checkStreamEnd(cursor);
        if (!status.ok())
            return status;
        streamChecked = true;
    }
    return NiftiStatus::done();
}

}  // namespace slicegraft
