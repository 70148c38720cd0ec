#ifndef SLICEGRAFT_COMMON_FILES_H
#define SLICEGRAFT_COMMON_FILES_H

#include <string>

namespace slicegraft {

// The platform's path separator; a separator is always inserted, even after a
// folder that already ends in one.
constexpr char kPathSeparator = '/';

std::string joinPath(const std::string& folder, const std::string& name);

// A file descriptor, closed with its owner unless it was closed (and
// checked) by hand or handed on.
class OpenDescriptor {
public:
    explicit OpenDescriptor(int descriptor) : descriptor_(descriptor) { }
    ~OpenDescriptor();
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;

    // -1 when the open failed, or after close or release.
    int get() const { return descriptor_; }
    // Closes it now; true when the close reported no error: a file system may
    // report a failed write only here.
    bool close();
    // Hands it on (to fdopen, say) without closing it.
    int release();

private:
    int descriptor_;
};

}  // namespace slicegraft

#endif
