#include "reference/nesting/nesting_byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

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

}  // namespace slicegraft
