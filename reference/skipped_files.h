#ifndef SLICEGRAFT_REFERENCE_SKIPPED_FILES_H
#define SLICEGRAFT_REFERENCE_SKIPPED_FILES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace slicegraft {

// Why a listed file (or, with --recursive, a subfolder) of the reference
// folder was left out. Files that are by design never series members (a
// DICOMDIR, with --recursive a file without Pixel Data) and files of other
// series (counted on their own) have no reason here: they are not reported.
enum class SkipReason {
    NotPart10,            // no "DICM" after a 128-byte preamble: not a DICOM Part 10 file
    CannotOpen,           // the system refused to open it (permissions, ...)
    PathTooLong,          // its path is longer than the system takes (PATH_MAX)
    NotRegularFile,       // no longer a regular file when opened (a pipe, a device)
    NestedTooDeep,        // sequences nested deeper than the toolkit's parser can take
    NestingNotFollowed,   // the nesting check ahead of the toolkit cannot follow it
    DoesNotLoad,          // the toolkit refuses it: cut short, a damaged stream, a sequence without its end
    ValueUnreadable,      // a value could not be read in after the load
    ChangedWhileLoading,  // the path named another or a changed file once loaded
    SeriesUidTooLong,     // a Series Instance UID longer than the program's texts
    OtherEchoTime,        // of the series, but not of the first file's echo time
    OutOfMemory,          // no memory to take it
    FolderCannotOpen,     // a subfolder (--recursive) that the system refused to open
    FolderPathTooLong,    // a subfolder (--recursive) whose path is longer than PATH_MAX
};

constexpr std::size_t kSkipReasonCount = static_cast<std::size_t>(SkipReason::FolderPathTooLong) + 1;

// The names a reason keeps, for the line that reports it; the rest are counted.
constexpr std::size_t kSkippedNamesKept = 3;

// True for the reasons that name subfolders rather than files.
bool isFolderReason(SkipReason reason);

// The reason as the report's line gives it, after the count and "file(s)" or
// "folder(s)" (so with no verb that a count would have to agree with).
std::string skipReasonText(SkipReason reason);

// The files (and subfolders) left out of a listing or load, counted by
// reason, with the first few paths of each.
class SkippedFiles {
public:
    struct Entry {
        std::int32_t count = 0;
        std::vector<std::string> firstPaths;  // at most kSkippedNamesKept, in the order skipped
    };

    // Counts path under reason; a path that finds no memory is counted unnamed.
    void add(SkipReason reason, const std::string& path);
    // Adds every count and path of other.
    void addAll(const SkippedFiles& other);

    const Entry& operator[](SkipReason reason) const { return entries_[static_cast<std::size_t>(reason)]; }
    std::int32_t files() const;    // every count of a file reason
    std::int32_t folders() const;  // every count of a folder reason
    bool empty() const { return files() == 0 && folders() == 0; }

private:
    std::array<Entry, kSkipReasonCount> entries_;
};

}  // namespace slicegraft

#endif
