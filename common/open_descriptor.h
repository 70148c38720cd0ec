#ifndef SLICEGRAFT_COMMON_OPEN_DESCRIPTOR_H
#define SLICEGRAFT_COMMON_OPEN_DESCRIPTOR_H

namespace slicegraft {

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
