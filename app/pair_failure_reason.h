#ifndef SLICEGRAFT_APP_PAIR_FAILURE_REASON_H
#define SLICEGRAFT_APP_PAIR_FAILURE_REASON_H

#include <string>

#include "volume/volume_status.h"

namespace slicegraft {

// The reason of a failed open of the Analyze pair headerName/imageName, for a
// run that names it: the status's own when it has one; for a failure that
// carries none, the failure in words with the file it concerns (a file that
// cannot be opened is opened again to learn the system's reason).
std::string pairFailureReason(const VolumeStatus& status, const std::string& headerName, const std::string& imageName);

}  // namespace slicegraft

#endif
