/*
 * Puts a failed open of an Analyze pair into words for the user. The status's own reason comes
 * first; without one, the kind of failure picks the sentence, and only for a missing file is the
 * disk touched again.
 */
#include "app/pair_failure_reason.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "volume/analyze/analyze_header.h"

namespace slicegraft {

namespace {

// Why name cannot be opened for reading; empty when it can.
std::string openFailureOf(const std::string& name)
{
    // O_NONBLOCK keeps the open from waiting when the name is a FIFO without a writer.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return name + ": cannot open the file: " + std::strerror(errno);
    close(fd);
    return std::string();
}

std::string missingFileReason(const std::string& headerName, const std::string& imageName)
{
    // The header is tried first, so when both files fail, the message names the header.
    std::string reason = openFailureOf(headerName);
    if (reason.empty())
        reason = openFailureOf(imageName);
    // Both files may open by now, for instance when one has appeared since the failure; the
    // general sentence keeps the reason from being empty.
    return reason.empty() ? "a file of the pair cannot be opened" : reason;
}

}  // namespace

std::string pairFailureReason(const VolumeStatus& status, const std::string& headerName, const std::string& imageName)
{
    if (!status.reason().empty())
        return status.reason();
    switch (status.kind()) {
    case VolumeFailure::PairFileMissing: return missingFileReason(headerName, imageName);
    case VolumeFailure::PairNameTooLong:
        return "the path is longer than the " + std::to_string(kMaxAnalyzePathLength) + " characters of a pair's name";
    case VolumeFailure::HeaderTooShort:
        return headerName + " holds fewer than the " + std::to_string(kAnalyzeHeaderSize) + " bytes of a header";
    case VolumeFailure::HeaderSizeBelowOne: return headerName + ": dim[1], dim[2] or dim[3] is below 1";
    // For example, 2048 x 2048 x 512 is 2147483648 voxels, one more than the limit named.
    case VolumeFailure::HeaderCountTooLarge:
        return headerName + ": dim[1] x dim[2] x dim[3] is more than " +
            std::to_string(std::numeric_limits<std::int32_t>::max()) + " voxels";
    case VolumeFailure::UnreadableDatatype:
        return headerName + ": the datatype is not one that is read (uint8, int16 or float32)";
    case VolumeFailure::ImageTooShort: return imageName + " is shorter than the volume its header describes";
    case VolumeFailure::ReadRefused: return imageName + " cannot be read";
    // A kind without a sentence above gives an empty string, which the caller has to expect.
    default: return std::string();
    }
}

}  // namespace slicegraft
