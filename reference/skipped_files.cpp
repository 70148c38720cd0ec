/*
 * Tallies left-out paths by reason and words each reason for the report. The tallies sit in an
 * array indexed by the enum value, so the SkipReason values must run from 0 without gaps.
 * isFolderReason splits the reasons in two, so files() and folders() together cover every count
 * exactly once.
 */
#include "reference/skipped_files.h"

#include <new>

#include "common/conversion_settings.h"
#include "reference/nesting/nesting_depth_scan.h"

namespace slicegraft {

// A new reason for subfolders has to be added here as well, or files() would count it.
bool isFolderReason(SkipReason reason)
{
    return reason == SkipReason::FolderCannotOpen || reason == SkipReason::FolderPathTooLong;
}

std::string skipReasonText(SkipReason reason)
{
    // There is no default label, so a compiler can warn about a reason without a text; a value
    // outside the enumeration gets the empty string at the end.
    switch (reason) {
    case SkipReason::NotPart10: return "not DICOM Part 10 (no DICM after a 128-byte preamble)";
    case SkipReason::CannotOpen: return "that could not be opened for reading";
    case SkipReason::PathTooLong: return "with a path longer than the system allows (PATH_MAX)";
    case SkipReason::NotRegularFile: return "no longer a regular file when opened";
    case SkipReason::NestedTooDeep:
        return "with sequences nested more than " + std::to_string(kMaxSequenceNesting) + " levels deep";
    case SkipReason::NestingNotFollowed: return "that the nesting check ahead of the toolkit does not follow";
    case SkipReason::DoesNotLoad:
        return "that the toolkit does not load (cut short, a damaged stream, a sequence without its end)";
    case SkipReason::ValueUnreadable: return "with a value that could not be read";
    case SkipReason::ChangedWhileLoading: return "changed while being loaded";
    case SkipReason::SeriesUidTooLong:
        return "with a Series Instance UID longer than " + std::to_string(kMaxTextLength) + " characters";
    case SkipReason::OtherEchoTime: return "of the series with another echo time than its first file";
    case SkipReason::OutOfMemory: return "left out for lack of memory";
    case SkipReason::FolderCannotOpen: return "that could not be opened for reading";
    case SkipReason::FolderPathTooLong: return "with a path longer than the system allows (PATH_MAX)";
    }
    return std::string();
}

void SkippedFiles::add(SkipReason reason, const std::string& path)
{
    Entry& entry = entries_[static_cast<std::size_t>(reason)];
    // Raised before the path is stored, so the count holds both when the list is full and when
    // push_back throws, which leaves the list as it was.
    ++entry.count;
    if (entry.firstPaths.size() >= kSkippedNamesKept)
        return;
    try {
        entry.firstPaths.push_back(path);
    } catch (const std::bad_alloc&) {
        // Counted all the same: the line then names fewer paths.
    }
}

void SkippedFiles::addAll(const SkippedFiles& other)
{
    for (std::size_t r = 0; r < kSkipReasonCount; ++r) {
        Entry& entry = entries_[r];
        const Entry& more = other.entries_[r];
        for (const std::string& path : more.firstPaths)
            add(static_cast<SkipReason>(r), path);
        // The loop has already counted the named paths, so only the unnamed rest is added. Merging
        // a count of 10 with 3 names into a count of 2 with 2 names gives 2 + 3 + 7 = 12, and one
        // of the three names is kept.
        entry.count += more.count - static_cast<std::int32_t>(more.firstPaths.size());
    }
}

std::int32_t SkippedFiles::files() const
{
    std::int32_t total = 0;
    for (std::size_t r = 0; r < kSkipReasonCount; ++r)
        if (!isFolderReason(static_cast<SkipReason>(r)))
            total += entries_[r].count;
    return total;
}

std::int32_t SkippedFiles::folders() const
{
    std::int32_t total = 0;
    for (std::size_t r = 0; r < kSkipReasonCount; ++r)
        if (isFolderReason(static_cast<SkipReason>(r)))
            total += entries_[r].count;
    return total;
}

}  // namespace slicegraft
