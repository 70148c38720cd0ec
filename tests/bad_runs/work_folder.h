#ifndef SLICEGRAFT_TESTS_BAD_RUNS_WORK_FOLDER_H
#define SLICEGRAFT_TESTS_BAD_RUNS_WORK_FOLDER_H

#include <map>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

// What lies under a folder: for every entry below it, its kind, and for a
// file its size and modification time. Folders carry no time: making the
// output folder touches its parent, and that is no write outside it.
using FolderListing = std::map<std::string, std::string>;

// The scratch folder a bad run works in, removed with this object.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& name) : folder_("bad_run_" + name) { }

    const std::string& root() const { return folder_.path(); }
    std::string path(const std::string& relative) const { return folder_.file(relative); }

    // Every entry below the root by its relative path, less the subtree of
    // skipped (a relative path; empty skips nothing) and the named paths.
    FolderListing listing(const std::string& skipped, const std::vector<std::string>& exempt) const;

private:
    ScratchFolder folder_;
};

// Differences between two listings, one line per entry added, removed or changed.
std::vector<std::string> listingChanges(const FolderListing& before, const FolderListing& after);

}  // namespace slicegraft

#endif
