#include "reference/nesting/nesting_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>
#include <zlib.h>

namespace slicegraft {

namespace {

// How much of count lies before the end of a source of size bytes.
std::size_t countBeforeEnd(std::uint64_t size, std::uint64_t offset, std::size_t count)
{
    if (offset >= size)
        return 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset));
}

}  // namespace

bool MemoryByteSource::readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count, std::size_t& got) const
{
    got = countBeforeEnd(size_, offset, count);
    if (got > 0)
        std::memcpy(out, data_ + offset, got);
    return true;
}

bool FileByteSource::readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count, std::size_t& got) const
{
    const std::size_t wanted = countBeforeEnd(size_, offset, count);
    got = 0;
    while (got < wanted) {
        const ssize_t n = pread(descriptor_, out + got, wanted - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        // A file that shrank since it was measured is a read error too: the
        // bytes the scan was promised are gone.
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// Bytes read from the source at a time: one page, which holds the header of a
// usual file and little of the pixel data behind it.
constexpr std::size_t kReadChunkBytes = 4 * 1024;
// Raw deflate data, without the zlib header: the toolkit's default.
constexpr int kRawDeflateWindowBits = -MAX_WBITS;

}  // namespace

// The window is left uninitialised: only bytes read into it are used.
NestingInput::NestingInput(const NestingByteSource& source) : source_(source), window_(new std::uint8_t[kWindowBytes])
{
}

NestingInput::~NestingInput()
{
    if (inflater_)
        inflateEnd(inflater_.get());
}

bool NestingInput::eos()
{
    if (!inflater_)
        return position_ >= source_.size();
    if (buffered() == 0)
        fillWindow(1);
    return buffered() == 0 && (streamEnded_ || inflateFailed_);
}

bool NestingInput::has(std::size_t count)
{
    if (!inflater_)
        return position_ <= source_.size() && source_.size() - position_ >= count;
    return fillWindow(count);
}

bool NestingInput::peek(std::uint8_t* out, std::size_t count)
{
    if (count > kWindowBytes || !fillWindow(count))
        return false;
    if (count > 0)
        std::memcpy(out, window_.get() + (position_ - windowStart_), count);
    return true;
}

std::size_t NestingInput::peekSome(std::uint8_t* out, std::size_t count)
{
    if (!inflater_) {
        const std::uint64_t left = position_ < source_.size() ? source_.size() - position_ : 0;
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, left));
    }
    if (!fillWindow(count))
        count = std::min(count, buffered());
    if (count > 0)
        std::memcpy(out, window_.get() + (position_ - windowStart_), count);
    return count;
}

bool NestingInput::read(std::uint8_t* out, std::size_t count)
{
    if (!peek(out, count))
        return false;
    position_ += count;
    return true;
}

bool NestingInput::skip(std::uint64_t count)
{
    if (!inflater_) {
        const std::uint64_t left = position_ < source_.size() ? source_.size() - position_ : 0;
        position_ += std::min(count, left);
        return count <= left;
    }
    while (count > 0) {
        if (buffered() == 0 && !fillWindow(1))
            return false;
        const std::uint64_t taken = std::min<std::uint64_t>(buffered(), count);
        position_ += taken;
        count -= taken;
    }
    return true;
}

bool NestingInput::startInflating()
{
    std::unique_ptr<z_stream> inflater(new z_stream());
    if (inflateInit2(inflater.get(), kRawDeflateWindowBits) != Z_OK)
        return false;
    inflater_ = std::move(inflater);
    compressed_.resize(kReadChunkBytes);
    compressedOffset_ = position_;
    windowStart_ = position_;
    windowLength_ = 0;
    return true;
}

bool NestingInput::fillWindow(std::size_t count)
{
    if (count > kWindowBytes)
        return false;
    if (position_ >= windowStart_ && position_ - windowStart_ <= windowLength_ && buffered() >= count)
        return true;
    return inflater_ ? fillInflatedWindow(count) : fillPlainWindow(count);
}

bool NestingInput::fillPlainWindow(std::size_t count)
{
    windowStart_ = position_;
    windowLength_ = 0;
    std::size_t got = 0;
    if (!source_.readAt(position_, window_.get(), std::max(count, kReadChunkBytes), got)) {
        readFailed_ = true;
        return false;
    }
    windowLength_ = got;
    return got >= count;
}

bool NestingInput::fillInflatedWindow(std::size_t count)
{
    // Keep what is still unread at the front, then inflate behind it.
    const std::size_t kept = buffered();
    std::memmove(window_.get(), window_.get() + (position_ - windowStart_), kept);
    windowStart_ = position_;
    windowLength_ = kept;
    while (windowLength_ < count && inflateMore()) { }
    return windowLength_ >= count;
}

// Inflates into the free end of the window; false when no byte came and none
// can come (the stream ended, broke, or its compressed data ran out).
bool NestingInput::inflateMore()
{
    z_stream& z = *inflater_;
    while (!streamEnded_ && !inflateFailed_ && !readFailed_ && windowLength_ < kWindowBytes) {
        if (z.avail_in == 0 && !feedInflater())
            return false;
        z.next_out = window_.get() + windowLength_;
        z.avail_out = static_cast<uInt>(kWindowBytes - windowLength_);
        const int status = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = kWindowBytes - windowLength_ - z.avail_out;
        windowLength_ += produced;
        if (status == Z_STREAM_END)
            streamEnded_ = true;
        else if (status != Z_OK && !(status == Z_BUF_ERROR && z.avail_in == 0))
            inflateFailed_ = true;
        if (produced > 0)
            return true;
    }
    return false;
}

// Gives the inflater the next compressed bytes; after the last one, a single
// zero byte, as the toolkit adds so that the inflater sees the stream's end.
bool NestingInput::feedInflater()
{
    z_stream& z = *inflater_;
    if (!compressedEnded_) {
        std::size_t got = 0;
        if (!source_.readAt(compressedOffset_, compressed_.data(), compressed_.size(), got)) {
            readFailed_ = true;
            return false;
        }
        if (got > 0) {
            compressedOffset_ += got;
            z.next_in = compressed_.data();
            z.avail_in = static_cast<uInt>(got);
            return true;
        }
        compressedEnded_ = true;
    }
    if (padded_)
        return false;
    padded_ = true;
    compressed_[0] = 0;
    z.next_in = compressed_.data();
    z.avail_in = 1;
    return true;
}

}  // namespace slicegraft
