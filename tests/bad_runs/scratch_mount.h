#ifndef SLICEGRAFT_TESTS_BAD_RUNS_SCRATCH_MOUNT_H
#define SLICEGRAFT_TESTS_BAD_RUNS_SCRATCH_MOUNT_H

#include <string>
#include <vector>

namespace slicegraft {

// A small tmpfs for one run of the program, mounted at a folder the test made,
// in a mount namespace of the run's own: `unshare -m` as root, `unshare -rm`
// (a user namespace in which the user is root) otherwise, so that no test
// needs root and no mount outlives the run. When the run ends, what it left on
// the tmpfs is copied out and then moved onto the bare mount point, where the
// test looks at it. SLICEGRAFT_MOUNT_AS_USER=1 in the environment takes the
// unprivileged way (`unshare -rm`) as root too, so that a root machine tests
// what a developer's runs.
class ScratchMount {
public:
    // sizeBytes limits the filesystem's size; readOnly mounts it read-only.
    // Tries the namespace once; where the machine refuses, mounted() is false
    // and why() says why.
    ScratchMount(const std::string& mountPoint, long sizeBytes, bool readOnly);
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    // Whether the environment asks for the unprivileged way.
    static bool asUserForced();

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    // The command line that runs arguments (the program first) with the tmpfs
    // mounted; its exit status is the program's.
    std::vector<std::string> around(const std::vector<std::string>& arguments) const;

    // After the run: puts what it left on the tmpfs onto the mount point.
    // True when everything came back.
    bool bringBack() const;

private:
    std::vector<std::string> inNamespace(const std::string& script) const;

    std::string mountPoint_;
    std::string kept_;  // beside the mount point, outside the tmpfs
    std::string options_;
    std::string unshare_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace slicegraft

#endif
