/*
 * Joins path text and closes descriptors, where -1 marks one that is no longer owned.
 */
#include "common/files.h"

#include <unistd.h>

namespace slicegraft {

std::string joinPath(const std::string& folder, const std::string& name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    path += kPathSeparator;
    path += name;
    return path;
}

OpenDescriptor::~OpenDescriptor()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool OpenDescriptor::close()
{
    // Giving the descriptor up first keeps the destructor from closing the same number again, even
    // when this close fails.
    const int descriptor = release();
    return ::close(descriptor) == 0;
}

int OpenDescriptor::release()
{
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

}  // namespace slicegraft
