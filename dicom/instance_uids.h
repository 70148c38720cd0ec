#ifndef SLICEGRAFT_DICOM_INSTANCE_UIDS_H
#define SLICEGRAFT_DICOM_INSTANCE_UIDS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace slicegraft {

// Longest UID DICOM allows.
constexpr std::size_t kMaxUidLength = 64;
// Under a root (the user's, or the toolkit's by default), the series is
// ROOT.RUN and the file of slice index ROOT.RUN.(index + 1): RUN is a 64-bit
// number (at most 20 digits) drawn from the system's random source for each
// run, the file number has at most 10 digits (a 32-bit count), so the root
// may take what the longest suffix leaves of the 64 characters.
constexpr std::size_t kLongestRunNumberDigits = 20;
constexpr std::size_t kLongestFileNumberDigits = 10;
constexpr std::size_t kMaxUidRootLength = kMaxUidLength - (1 + kLongestRunNumberDigits + 1 + kLongestFileNumberDigits);

// The toolkit's root for the instances it makes UIDs for (its site's
// instance root), under which a run without --uid-root makes its UIDs.
const char* toolkitUidRoot();

// A new UID of the toolkit's own making (its root, the host, the process, the
// time and a counter). The program makes none of its UIDs so: in a PID
// namespace every run is process 1, and runs started in one second share them.
std::string toolkitUid();

// Why text cannot be the root of a run's UIDs.
enum class UidRootFault {
    None,
    // Not UID text of at most kMaxUidRootLength characters: numbers separated
    // by single dots, none empty, none with a leading zero (but 0 itself).
    NotUidText,
    // An object identifier's first number is 0, 1 or 2, and under 0 or 1 the
    // second is below 40 (the two are encoded together as 40 x first +
    // second); a root of one number 0 or 1 would make the run number second.
    NoSuchArcs,
};
UidRootFault uidRootFault(const std::string& text);

// The Series and SOP Instance UIDs of a run, under a root.
class InstanceUids {
public:
    // Under the toolkit's root with run number 0, for callers that save files
    // outside a run (tests); every run sets its own drawn number.
    InstanceUids();
    // Under root (no UidRootFault), for the run numbered runNumber.
    InstanceUids(std::string root, std::uint64_t runNumber);

    // ROOT.RUN
    const std::string& seriesUid() const { return runPrefix_; }
    // ROOT.RUN.(index + 1), index from 0.
    std::string instanceUid(std::int32_t index) const;

private:
    std::string runPrefix_;  // ROOT.RUN
};

// A run number from the system's random source; false, with the system's
// reason, when there is none.
bool drawRunNumber(std::uint64_t& runNumber, std::string& reason);

}  // namespace slicegraft

#endif
