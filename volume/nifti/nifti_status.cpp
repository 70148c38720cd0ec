/*
 * Builds a failed status from an error kind and a reason text, which is moved in.
 */
#include "volume/nifti/nifti_status.h"

#include <utility>

namespace slicegraft {

NiftiStatus niftiFailure(NiftiError error, std::string reason)
{
    NiftiStatus status;
    status.error = error;
    status.reason = std::move(reason);
    return status;
}

}  // namespace slicegraft
