#include "tests/bad_runs/scratch_mount.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

ScratchMount::ScratchMount(const std::string& mountPoint, long sizeBytes, bool readOnly) : mountPoint_(mountPoint)
{
    std::error_code error;
    std::filesystem::create_directories(mountPoint, error);
    if (error) {
        why_ = "cannot make " + mountPoint + ": " + error.message();
        return;
    }
    const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0755";
    const unsigned long flags = MS_NOSUID | MS_NODEV | MS_NOEXEC | (readOnly ? MS_RDONLY : 0);
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", flags, options.c_str()) != 0) {
        why_ = "cannot mount a tmpfs at " + mountPoint + ": " + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

ScratchMount::~ScratchMount()
{
    if (mounted_)
        umount2(mountPoint_.c_str(), MNT_DETACH);
}
