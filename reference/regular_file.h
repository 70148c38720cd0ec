#ifndef SLICEGRAFT_REFERENCE_REGULAR_FILE_H
#define SLICEGRAFT_REFERENCE_REGULAR_FILE_H

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace slicegraft {

// Which file a path named when it was looked at, and its size and
// modification time then: equal identities mean the same, unchanged file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {0, 0};
};

bool operator==(const FileIdentity& a, const FileIdentity& b);
inline bool operator!=(const FileIdentity& a, const FileIdentity& b)
{
    return !(a == b);
}

// Why an open failed.
enum class FileOpenFailure {
    None,
    PathTooLong,  // the path is longer than the system takes (PATH_MAX)
    Refused,      // missing, not permitted, or any other refusal of the system
    NotRegular,   // opened, but not a regular file
};

// A descriptor of a regular file opened for reading, closed with this object.
class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens path without blocking (a pipe or a device would block a plain
    // open until someone writes to it) and keeps it only when it is a regular
    // file. False, with nothing open, otherwise.
    bool open(const std::string& path);
    bool isOpen() const { return descriptor_ >= 0; }
    // Why the last open failed; None after one that succeeded.
    FileOpenFailure failure() const { return failure_; }
    const FileIdentity& identity() const { return identity_; }
    // The open descriptor, for readers that take one; -1 when nothing is open.
    int descriptor() const { return descriptor_; }
    // Reads exactly count bytes from offset; false when the file holds fewer.
    bool readAt(long offset, void* bytes, std::size_t count) const;

private:
    int descriptor_ = -1;
    FileIdentity identity_;
    FileOpenFailure failure_ = FileOpenFailure::None;
};

// The identity of the regular file that path names now, following symbolic
// links; false when there is none (missing, unreadable, or not a regular file).
bool identifyRegularFile(const std::string& path, FileIdentity& identity);

}  // namespace slicegraft

#endif
