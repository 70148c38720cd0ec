/*
 * Makes the UIDs of a run's series and files, either fresh from the toolkit or built under a root.
 * A non-empty runPrefix_ selects the second way, in which the same index gives the same UID at
 * each call. The constructor joins root and run number unchecked, so the root has to pass
 * isUidRoot beforehand; drawRunNumber supplies a number for it.
 */
#include "output/instance_uids.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>

namespace slicegraft {

namespace {

// dcmGenerateUniqueIdentifier writes at most 64 characters and a terminator.
constexpr std::size_t kUidBufferSize = kMaxUidLength + 1;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::string toolkitUid()
{
    char uid[kUidBufferSize] = {};
    dcmGenerateUniqueIdentifier(uid);
    return uid;
}

bool isUidRoot(const std::string& text)
{
    if (text.empty() || text.size() > kMaxUidRootLength)
        return false;
    std::size_t start = 0;
    for (;;) {
        // One part runs from start to the next dot or the end of the text. An empty part shows as
        // end == start, so "1..2" and "1." fail; "1.0.2" passes, "1.02" does not.
        const std::size_t dot = text.find('.', start);
        const std::size_t end = dot == std::string::npos ? text.size() : dot;
        if (end == start || (text[start] == '0' && end - start > 1))
            return false;
        for (std::size_t i = start; i < end; ++i)
            if (!isDigit(text[i]))
                return false;
        if (dot == std::string::npos)
            return true;
        start = dot + 1;
    }
}

InstanceUids::InstanceUids(std::string root, std::uint64_t runNumber)
    : runPrefix_(std::move(root) + "." + std::to_string(runNumber))
{
}

std::string InstanceUids::seriesUid() const
{
    return runPrefix_.empty() ? toolkitUid() : runPrefix_;
}

std::string InstanceUids::instanceUid(std::int32_t index) const
{
    if (runPrefix_.empty())
        return toolkitUid();
    // Widened before the addition, so that index 2147483647 gives 2147483648 rather than
    // overflowing.
    return runPrefix_ + "." + std::to_string(static_cast<std::int64_t>(index) + 1);
}

bool drawRunNumber(std::uint64_t& runNumber, std::string& reason)
{
    unsigned char bytes[sizeof runNumber];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            reason = std::strerror(errno);
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    // Reached only with all bytes filled; on failure runNumber keeps its old value.
    std::memcpy(&runNumber, bytes, sizeof runNumber);
    return true;
}

}  // namespace slicegraft
