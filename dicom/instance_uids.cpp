/*
 * Makes the UIDs of a run by appending numbers to a root. A root from outside must have passed
 * uidRootFault, because the InstanceUids constructor checks nothing itself. drawRunNumber supplies
 * the number that sets runs under one root apart. Root and run number are joined once, at
 * construction, and each file's UID only adds its own number to that prefix.
 */
#include "dicom/instance_uids.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>

namespace slicegraft {

namespace {

// dcmGenerateUniqueIdentifier writes at most 64 characters and a terminator.
constexpr std::size_t kUidBufferSize = kMaxUidLength + 1;

// An object identifier's first number is 0, 1 or 2; under 0 and 1 the second
// is 0 to 39, under 2 any.
constexpr int kLastTopArc = 2;
constexpr int kSecondArcsUnderLowTop = 40;

// sizeof counts the literal's terminator, hence the - 1. The default constructor passes this root
// on without uidRootFault, so its length is checked here.
static_assert(sizeof(SITE_INSTANCE_UID_ROOT) - 1 <= kMaxUidRootLength,
              "the toolkit's instance root leaves no room for the run and file numbers");

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

const char* toolkitUidRoot()
{
    return SITE_INSTANCE_UID_ROOT;
}

std::string toolkitUid()
{
    char uid[kUidBufferSize] = {};
    dcmGenerateUniqueIdentifier(uid);
    return uid;
}

UidRootFault uidRootFault(const std::string& text)
{
    if (text.empty() || text.size() > kMaxUidRootLength)
        return UidRootFault::NotUidText;
    std::vector<std::string> arcs;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        const std::size_t end = dot == std::string::npos ? text.size() : dot;
        // An empty number covers a leading, trailing or doubled dot: after the last dot of "1.2."
        // start is 4, the text's size, and so is end.
        if (end == start || (text[start] == '0' && end - start > 1))
            return UidRootFault::NotUidText;
        for (std::size_t i = start; i < end; ++i)
            if (!isDigit(text[i]))
                return UidRootFault::NotUidText;
        arcs.push_back(text.substr(start, end - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // Without leading zeros, a number of more digits than its bound's is above it.
    const auto below = [](const std::string& arc, int bound) {
        // The size test must come first, as it keeps stoi from overflowing on a long number: with
        // bound 40, "39" passes and "100" is refused by its three digits.
        return arc.size() <= std::to_string(bound - 1).size() && std::stoi(arc) < bound;
    };
    if (!below(arcs[0], kLastTopArc + 1))
        return UidRootFault::NoSuchArcs;
    if (std::stoi(arcs[0]) < kLastTopArc && (arcs.size() < 2 || !below(arcs[1], kSecondArcsUnderLowTop)))
        return UidRootFault::NoSuchArcs;
    return UidRootFault::None;
}

InstanceUids::InstanceUids() : InstanceUids(toolkitUidRoot(), 0) { }

InstanceUids::InstanceUids(std::string root, std::uint64_t runNumber)
    : runPrefix_(std::move(root) + "." + std::to_string(runNumber))
{
}

std::string InstanceUids::instanceUid(std::int32_t index) const
{
    // Widened before adding, since the largest index, 2147483647, would overflow 32 bits; it gives
    // 2147483648, still ten digits.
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
        // getrandom may deliver fewer bytes than asked for, so the loop continues behind those
        // already filled.
        filled += static_cast<std::size_t>(got);
    }
    std::memcpy(&runNumber, bytes, sizeof runNumber);
    return true;
}

}  // namespace slicegraft
