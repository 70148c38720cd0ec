#include "volume/nifti/nifti_gzip_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include <zlib.h>

#include "common/console_messages.h"
#include "volume/nifti/nifti_header.h"

namespace slicegraft {

namespace {

// zlib's own read buffer, and the block in which bytes before vox_offset are
// read and dropped.
constexpr unsigned kStreamBufferBytes = 128u << 10;
constexpr std::size_t kSkipBlockBytes = 16u << 10;
// gzread takes an unsigned count and answers with an int.
constexpr std::size_t kLargestRead = 1u << 30;
constexpr std::string_view kStreamNameEnd = ">: ";

struct GzipCloser {
    void operator()(gzFile_s* stream) const { gzclose(stream); }
};
using GzipStream = std::unique_ptr<gzFile_s, GzipCloser>;

enum class ReadOutcome { kComplete, kEnded, kFailed };

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::kComplete;
    std::size_t got = 0;
    NiftiError error = NiftiError::kNone;  // for kFailed
    std::string message;                   // zlib's or the system's, for kFailed
};

// zlib's message starts with the stream's name, "<fd:N>: ", which says nothing.
std::string withoutStreamName(const char* message)
{
    const std::string text = message != nullptr ? message : "";
    const std::size_t end = text.find(kStreamNameEnd);
    return text.compare(0, 1, "<") == 0 && end != std::string::npos ? text.substr(end + kStreamNameEnd.size()) : text;
}

// Reads up to bytes into buffer; stops at the stream's end or its first error.
ReadResult readFully(gzFile stream, unsigned char* buffer, std::size_t bytes)
{
    ReadResult result;
    while (result.got < bytes) {
        const auto request = static_cast<unsigned>(std::min(bytes - result.got, kLargestRead));
        const int got = gzread(stream, buffer + result.got, request);
        if (got > 0) {
            result.got += static_cast<std::size_t>(got);
            continue;
        }
        int code = Z_OK;
        const char* message = gzerror(stream, &code);
        if (got == 0 || code == Z_BUF_ERROR) {
            // Z_BUF_ERROR: the compressed data stop in mid-stream (a cut file).
            result.outcome = ReadOutcome::kEnded;
        } else {
            result.outcome = ReadOutcome::kFailed;
            result.error = code == Z_ERRNO ? NiftiError::kReadFailed : NiftiError::kCorruptCompression;
            result.message = code == Z_ERRNO ? std::strerror(errno) : withoutStreamName(message);
        }
        return result;
    }
    return result;
}

NiftiStatus failedRead(const ReadResult& result)
{
    if (result.error == NiftiError::kReadFailed)
        return niftiFailure(result.error, "cannot read the file: " + result.message);
    return niftiFailure(result.error, "the gzip data are damaged: " + result.message);
}

// The header: 348 bytes, and the rest of 540 when sizeof_hdr asks for it.
NiftiStatus readHeader(gzFile stream, NiftiVolumeInfo& info)
{
    unsigned char header[kNifti2HeaderBytes];
    ReadResult result = readFully(stream, header, kNifti1HeaderBytes);
    if (result.outcome == ReadOutcome::kFailed)
        return failedRead(result);
    std::size_t got = result.got;
    if (got == kNifti1HeaderBytes && niftiHeaderSize(header, got) == kNifti2HeaderBytes) {
        result = readFully(stream, header + got, kNifti2HeaderBytes - got);
        if (result.outcome == ReadOutcome::kFailed)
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
        return niftiFailure(NiftiError::kBadOffset,
                            formatMessage("vox_offset is %lld, beyond the %lld bytes that a gzip file of %lld "
                                          "bytes can hold",
                                          static_cast<long long>(info.dataOffset), static_cast<long long>(largest),
                                          static_cast<long long>(compressedBytes)));
    if (info.volumeBytes() > largest - info.volumeStart())
        return niftiFailure(NiftiError::kDataTooShort,
                            formatMessage("%s ends at byte %lld, beyond the %lld bytes that a gzip "
                                          "file of %lld bytes can hold",
                                          describeNiftiVolume(info).c_str(),
                                          static_cast<long long>(info.volumeStart() + info.volumeBytes()),
                                          static_cast<long long>(largest), static_cast<long long>(compressedBytes)));
    return niftiSuccess();
}

// Extensions and padding between the header and vox_offset, and the volumes
// before the one read.
NiftiStatus skipToData(gzFile stream, const NiftiVolumeInfo& info)
{
    unsigned char block[kSkipBlockBytes];
    std::int64_t position = info.headerBytes;
    while (position < info.volumeStart()) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::int64_t>(info.volumeStart() - position, sizeof(block)));
        const ReadResult result = readFully(stream, block, wanted);
        position += static_cast<std::int64_t>(result.got);
        if (result.outcome == ReadOutcome::kFailed)
            return failedRead(result);
        if (result.outcome == ReadOutcome::kEnded && position < info.dataOffset)
            return niftiFailure(NiftiError::kBadOffset,
                                formatMessage("the decompressed data end at byte %lld, before vox_offset %lld",
                                              static_cast<long long>(position),
                                              static_cast<long long>(info.dataOffset)));
        if (result.outcome == ReadOutcome::kEnded)
            return niftiFailure(NiftiError::kDataTooShort,
                                formatMessage("the decompressed image data end at byte %lld, before %s starts at "
                                              "byte %lld",
                                              static_cast<long long>(position), describeNiftiVolume(info).c_str(),
                                              static_cast<long long>(info.volumeStart())));
    }
    return niftiSuccess();
}

NiftiStatus readVolume(gzFile stream, const NiftiVolumeInfo& info, HeldSlices& held)
{
    held.reset(static_cast<std::size_t>(info.sliceBytes()), info.dims[2]);
    const int width = niftiElementWidth(info.elementType);
    std::int64_t arrived = 0;
    for (;;) {
        std::size_t bytes = 0;
        bool outOfMemory = false;
        unsigned char* chunk = held.addChunk(bytes, outOfMemory);
        if (outOfMemory)
            return niftiFailure(NiftiError::kOutOfMemory,
                                formatMessage("no memory for the decompressed image (%lld bytes)",
                                              static_cast<long long>(info.volumeBytes())));
        if (chunk == nullptr)
            return niftiSuccess();
        const ReadResult result = readFully(stream, chunk, bytes);
        arrived += static_cast<std::int64_t>(result.got);
        if (result.outcome == ReadOutcome::kFailed)
            return failedRead(result);
        if (result.outcome == ReadOutcome::kEnded)
            return niftiFailure(NiftiError::kDataTooShort,
                                formatMessage("the decompressed image data end after %lld of the %lld bytes of %s",
                                              static_cast<long long>(arrived),
                                              static_cast<long long>(info.volumeBytes()),
                                              describeNiftiVolume(info).c_str()));
        if (info.byteSwapped)
            swapNiftiElements(info.elementType, chunk, bytes / width);
    }
}

// zlib checks a member's CRC and length when its end is read.
NiftiStatus checkStreamEnd(gzFile stream)
{
    unsigned char next;
    const ReadResult result = readFully(stream, &next, sizeof(next));
    if (result.outcome == ReadOutcome::kFailed)
        return failedRead(result);
    return niftiSuccess();
}

}  // namespace

NiftiStatus loadGzipNifti(int fd, std::int64_t compressedBytes, std::int64_t volumeIndex, NiftiVolumeInfo& info,
                          HeldSlices& held)
{
    held.reset(0, 0);
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return niftiFailure(NiftiError::kReadFailed, std::string("cannot read the file: ") + std::strerror(errno));
    GzipStream stream(gzdopen(copy, "rb"));
    if (!stream) {
        close(copy);
        return niftiFailure(NiftiError::kOutOfMemory, "no memory to start the decompression");
    }
    gzbuffer(stream.get(), kStreamBufferBytes);

    NiftiVolumeInfo read;
    NiftiStatus status = readHeader(stream.get(), read);
    if (status.ok())
        status = chooseNiftiVolume(read, volumeIndex);
    if (status.ok())
        status = checkCompressedBound(read, compressedBytes);
    if (status.ok())
        status = skipToData(stream.get(), read);
    if (status.ok())
        status = readVolume(stream.get(), read, held);
    if (status.ok() && !read.moreVolumes)
        status = checkStreamEnd(stream.get());
    if (!status.ok()) {
        held.reset(0, 0);
        return status;
    }
    read.compressed = true;
    info = read;
    return status;
}

}  // namespace slicegraft
