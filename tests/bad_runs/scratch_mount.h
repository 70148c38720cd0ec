#ifndef SLICEGRAFT_TESTS_BAD_RUNS_SCRATCH_MOUNT_H
#define SLICEGRAFT_TESTS_BAD_RUNS_SCRATCH_MOUNT_H

#include <string>

// A small tmpfs that the test mounts itself, at a folder it made, and that is
// unmounted with this object. Mounting needs the privilege to mount; where the
// machine refuses, mounted() is false and why() says why.
class ScratchMount {
public:
    // sizeBytes limits the filesystem's size; readOnly mounts it read-only.
    ScratchMount(const std::string& mountPoint, long sizeBytes, bool readOnly);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

private:
    std::string mountPoint_;
    bool mounted_ = false;
    std::string why_;
};

#endif
