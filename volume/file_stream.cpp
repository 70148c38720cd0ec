/*
 * Wraps stdio and POSIX calls so that a reader can open a file, check its length, read at offsets
 * and notice changes. Streams own their descriptor; the offset read and the stamp borrow a bare
 * one and never close it. Failures come back as null or false.
 */
#include "volume/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/files.h"

namespace slicegraft {

FileStream openFile(const std::string& name, const char* mode)
{
    return FileStream(std::fopen(name.c_str(), mode));
}

FileStream openRegularFile(const std::string& name, OpenFailure* failure)
{
    OpenFailure ignored;
    OpenFailure& why = failure != nullptr ? *failure : ignored;
    // Holds for every early return below except the not-regular one, so a failed fstat, fcntl or
    // fdopen also counts as CannotOpen.
    why = OpenFailure::CannotOpen;
    OpenDescriptor file(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    const int descriptor = file.get();
    if (descriptor < 0)
        return nullptr;
    struct stat status;
    const bool statted = fstat(descriptor, &status) == 0;
    if (!statted || !S_ISREG(status.st_mode)) {
        if (statted)
            why = OpenFailure::NotRegularFile;
        return nullptr;
    }
    // A regular file never blocks; the flag goes so that reads behave as usual.
    const int flags = fcntl(descriptor, F_GETFL);
    // F_SETFL sets the status flags as a whole, so the current ones are read first and only
    // O_NONBLOCK is cleared.
    std::FILE* stream =
        flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : fdopen(descriptor, "rb");
    if (stream == nullptr)
        return nullptr;
    file.release();  // the stream owns it now
    why = OpenFailure::None;
    return FileStream(stream);
}

bool closeFile(FileStream& stream)
{
    // Released first, so that the smart pointer does not close it again. stream must not be null.
    return std::fclose(stream.release()) == 0;
}

bool fileHoldsBytes(std::FILE* stream, std::int64_t byteCount)
{
    struct stat status;
    if (fstat(fileno(stream), &status) != 0)
        return false;
    return static_cast<std::int64_t>(status.st_size) >= byteCount;
}

bool readFileAt(int descriptor, void* buffer, std::size_t bytes, std::int64_t offset, std::size_t& got)
{
    got = 0;
    auto* target = static_cast<unsigned char*>(buffer);
    while (got < bytes) {
        // If 100 bytes are wanted from offset 40 and 60 arrive, the next call asks for 40 bytes
        // from offset 100.
        const ssize_t count = pread(descriptor, target + got, bytes - got, static_cast<off_t>(offset + got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        // The end of the file is no failure: the result is true with got below bytes, which
        // callers have to check.
        if (count == 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    return true;
}

bool stampOf(int descriptor, FileStamp& stamp)
{
    struct stat status;
    // On failure stamp keeps its old values.
    if (fstat(descriptor, &status) != 0)
        return false;
    stamp.size = static_cast<std::int64_t>(status.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    return true;
}

}  // namespace slicegraft
