#include "writing/checked_file_stream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <dcmtk/dcmdata/dcerror.h>

namespace slicegraft {

namespace {

// Large enough that a header goes out in one write; values longer than the
// buffer (pixel data) are written straight from the toolkit's memory.
constexpr std::size_t kBufferBytes = 64 * 1024;

// What the consumer claims it can still take: it takes any amount, but the
// type is signed and the toolkit only needs a positive bound.
constexpr offile_off_t kAvailable = 2147483647L;

}  // namespace

DescriptorConsumer::DescriptorConsumer(int descriptor) : descriptor_(descriptor), buffer_(kBufferBytes) { }

OFBool DescriptorConsumer::good() const
{
    return error_ == 0;
}

OFCondition DescriptorConsumer::status() const
{
    return good() ? EC_Normal : EC_InvalidStream;
}

OFBool DescriptorConsumer::isFlushed() const
{
    return used_ == 0;
}

offile_off_t DescriptorConsumer::avail() const
{
    return good() ? kAvailable : 0;
}

offile_off_t DescriptorConsumer::write(const void* buf, offile_off_t buflen)
{
    if (!good() || buf == nullptr || buflen <= 0)
        return 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(buf);
    const std::size_t length = static_cast<std::size_t>(buflen);
    if (length > buffer_.size() - used_) {
        if (!drain())
            return 0;
        if (length >= buffer_.size())
            return writeAll(bytes, length) ? buflen : 0;
    }
    std::memcpy(buffer_.data() + used_, bytes, length);
    used_ += length;
    return buflen;
}

void DescriptorConsumer::flush()
{
    drain();
}

bool DescriptorConsumer::drain()
{
    if (used_ == 0)
        return good();
    if (!writeAll(buffer_.data(), used_))
        return false;
    used_ = 0;
    return true;
}

bool DescriptorConsumer::writeAll(const unsigned char* bytes, std::size_t length)
{
    while (length > 0 && good()) {
        const ssize_t written = ::write(descriptor_, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A regular file takes at least one byte or says why not.
            error_ = written < 0 ? errno : EIO;
            break;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return good();
}

// The stream only keeps the pointer until it writes, as the toolkit's own file
// stream does with its consumer member.
CheckedFileStream::CheckedFileStream(int descriptor) : DcmOutputStream(&consumer_), consumer_(descriptor) { }

bool CheckedFileStream::finish()
{
    // A compression filter does not pass the flush on to the consumer.
    flush();
    consumer_.flush();
    return good() && isFlushed() && consumer_.good() && consumer_.isFlushed();
}

}  // namespace slicegraft
