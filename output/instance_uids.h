#ifndef SLICEGRAFT_OUTPUT_INSTANCE_UIDS_H
#define SLICEGRAFT_OUTPUT_INSTANCE_UIDS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace slicegraft {

// Longest UID DICOM allows.
constexpr std::size_t kMaxUidLength = 64;
// Under a root of the user's, the series is ROOT.RUN and the file of slice
// index ROOT.RUN.(index + 1): RUN is a 64-bit number (at most 20 digits) drawn
// from the system's random source for each run, the file number has at most
// 10 digits (a 32-bit count), so the root may take what the longest suffix
// leaves of the 64 characters.
constexpr std::size_t kLongestRunNumberDigits = 20;
constexpr std::size_t kLongestFileNumberDigits = 10;
constexpr std::size_t kMaxUidRootLength = kMaxUidLength - (1 + kLongestRunNumberDigits + 1 + kLongestFileNumberDigits);

// A new UID of the toolkit's (its root, made unique by the host, the process,
// the time and a counter).
std::string toolkitUid();

// Valid UID text of at most kMaxUidRootLength characters: numbers separated
// by single dots, none empty, none with a leading zero (but 0 itself).
bool isUidRoot(const std::string& text);

// The Series and SOP Instance UIDs of a run: the toolkit's own (its root, made
// unique by the host, the process, the time and a counter), or under a root.
class InstanceUids {
public:
    // The toolkit's.
    InstanceUids() = default;
    // Under root (isUidRoot), for the run numbered runNumber.
    InstanceUids(std::string root, std::uint64_t runNumber);

    std::string seriesUid() const;
    // index from 0; a new one at each call with the toolkit's.
    std::string instanceUid(std::int32_t index) const;

private:
    std::string runPrefix_;  // ROOT.RUN; empty for the toolkit's
};

// A run number from the system's random source; false, with the system's
// reason, when there is none.
bool drawRunNumber(std::uint64_t& runNumber, std::string& reason);

}  // namespace slicegraft

#endif
