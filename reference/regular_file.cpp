/*
 * Wraps the POSIX calls that open, identify and read regular files. Opening takes the file type
 * and the identity from one fstat on the descriptor itself, so later reads concern the file that
 * was identified even when its path is replaced. identifyRegularFile asks by path instead, so
 * comparing its answer with an earlier identity reveals such a replacement.
 */
#include "reference/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace slicegraft {

namespace {

FileIdentity identityOf(const struct stat& status)
{
    FileIdentity identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modified = status.st_mtim;
    return identity;
}

}  // namespace

bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    // Times are compared to the nanosecond, so a rewrite to the same size within one second can
    // still be told apart.
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
        a.modified.tv_nsec == b.modified.tv_nsec;
}

RegularFile::~RegularFile()
{
    if (descriptor_ >= 0)
        close(descriptor_);
}

bool RegularFile::open(const std::string& path)
{
    // The old descriptor is closed first, so a failed reopen leaves nothing open; identity_ keeps
    // its former value in that case.
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
    failure_ = FileOpenFailure::None;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        failure_ = errno == ENAMETOOLONG ? FileOpenFailure::PathTooLong : FileOpenFailure::Refused;
        return false;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        failure_ = FileOpenFailure::NotRegular;
        close(descriptor);
        return false;
    }
    descriptor_ = descriptor;
    identity_ = identityOf(status);
    return true;
}

bool RegularFile::readAt(long offset, void* bytes, std::size_t count) const
{
    if (descriptor_ < 0 || offset < 0)
        return false;
    char* next = static_cast<char*>(bytes);
    std::size_t left = count;
    off_t at = offset;
    // pread may return less than asked: if 60 of 100 bytes arrive, the next turn asks for 40 at
    // offset + 60.
    while (left > 0) {
        const ssize_t read = pread(descriptor_, next, left, at);
        if (read < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file; the buffer may already be partly overwritten when this
        // fails.
        if (read <= 0)
            return false;
        next += read;
        left -= static_cast<std::size_t>(read);
        at += read;
    }
    return true;
}

bool identifyRegularFile(const std::string& path, FileIdentity& identity)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    identity = identityOf(status);
    return true;
}

}  // namespace slicegraft
