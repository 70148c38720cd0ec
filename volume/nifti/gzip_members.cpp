#include "volume/nifti/gzip_members.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "volume/file_stream.h"

namespace slicegraft {

namespace {

// The compressed bytes read at a time.
constexpr std::size_t kInputBytes = 32u << 10;
// inflate's window of 32 KiB, and a gzip header and trailer around it.
constexpr int kGzipWindowBits = MAX_WBITS + 16;
constexpr unsigned char kGzipMagic[] = {0x1f, 0x8b};
// inflate takes an unsigned count.
constexpr std::size_t kLargestInflate = std::numeric_limits<unsigned>::max();

GzipRead outcome(GzipRead result, GzipOutcome kind, std::string message = std::string())
{
    result.outcome = kind;
    result.message = std::move(message);
    return result;
}

const char* zlibMessage(const z_stream& stream)
{
    return stream.msg != nullptr ? stream.msg : "the data cannot be decompressed";
}

}  // namespace

GzipMembers::~GzipMembers()
{
    if (started_)
        inflateEnd(&stream_);
}

bool GzipMembers::start(int fd)
{
    fd_ = fd;
    input_.reset(new (std::nothrow) unsigned char[kInputBytes]);
    if (!input_)
        return false;
    stream_ = z_stream();
    started_ = inflateInit2(&stream_, kGzipWindowBits) == Z_OK;
    return started_;
}

// More compressed bytes after those not yet taken; false when a read fails.
bool GzipMembers::fillInput(GzipRead& result)
{
    const std::size_t kept = stream_.avail_in;
    if (kept > 0)
        std::memmove(input_.get(), stream_.next_in, kept);
    std::size_t got = 0;
    if (!readFileAt(fd_, input_.get() + kept, kInputBytes - kept, fileOffset_, got)) {
        result = outcome(result, GzipOutcome::kReadFailed, std::strerror(errno));
        return false;
    }
    fileOffset_ += static_cast<std::int64_t>(got);
    inputEnded_ = got < kInputBytes - kept;
    stream_.next_in = input_.get();
    stream_.avail_in = static_cast<uInt>(kept + got);
    return true;
}

// Where a member has ended: another one where gzip's magic follows, else
// the end of the data.
GzipMembers::Next GzipMembers::afterMember(GzipRead& result)
{
    if (stream_.avail_in < sizeof(kGzipMagic) && !inputEnded_ && !fillInput(result))
        return Next::kFailed;
    if (stream_.avail_in < sizeof(kGzipMagic) || std::memcmp(stream_.next_in, kGzipMagic, sizeof(kGzipMagic)) != 0)
        return Next::kEnd;
    if (inflateReset(&stream_) != Z_OK) {
        result = outcome(result, GzipOutcome::kDamaged, zlibMessage(stream_));
        return Next::kFailed;
    }
    return Next::kMember;
}

GzipRead GzipMembers::read(unsigned char* buffer, std::size_t bytes)
{
    GzipRead result;
    while (result.got < bytes) {
        if (ended_)
            return outcome(result, GzipOutcome::kEnded);
        if (stream_.avail_in == 0 && !inputEnded_ && !fillInput(result))
            return result;
        const std::size_t wanted = std::min(bytes - result.got, kLargestInflate);
        stream_.next_out = buffer + result.got;
        stream_.avail_out = static_cast<uInt>(wanted);
        const int code = inflate(&stream_, Z_NO_FLUSH);
        result.got += wanted - stream_.avail_out;
        if (code == Z_STREAM_END) {
            // The member's trailer matched what it decompressed to.
            const Next next = afterMember(result);
            if (next == Next::kFailed)
                return result;
            ended_ = next == Next::kEnd;
        } else if (code == Z_MEM_ERROR) {
            return outcome(result, GzipOutcome::kOutOfMemory);
        } else if (code != Z_OK && code != Z_BUF_ERROR) {
            return outcome(result, GzipOutcome::kDamaged, zlibMessage(stream_));
        } else if (stream_.avail_in == 0 && inputEnded_ && stream_.avail_out > 0) {
            // inflate took every byte there is and wants more.
            return outcome(result, GzipOutcome::kCut);
        }
    }
    return result;
}

}  // namespace slicegraft
