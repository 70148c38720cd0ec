/*
 * Closes an owned descriptor at most once, with -1 standing for nothing owned.
 */
#include "common/open_descriptor.h"

#include <unistd.h>

namespace slicegraft {

OpenDescriptor::~OpenDescriptor()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool OpenDescriptor::close()
{
    // Given up first, so the destructor cannot close the same number again, even after a failed
    // close.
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
