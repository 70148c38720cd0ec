#ifndef SLICEGRAFT_TESTS_BAD_RUNS_WORK_FOLDER_H
#define SLICEGRAFT_TESTS_BAD_RUNS_WORK_FOLDER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What lies under a folder: for every entry below it, its kind, and for a
// file its size and modification time. Folders carry no time: making the
// output folder touches its parent, and that is no write outside it.
using FolderListing = std::map<std::string, std::string>;

// The scratch folder a bad run works in, removed with this object.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& name);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // Every entry below the root by its relative path, less the subtree of
    // skipped (a relative path; empty skips nothing) and the named paths.
    FolderListing listing(const std::string& skipped, const std::vector<std::string>& exempt) const;

private:
    std::string root_;
};

// Differences between two listings, one line per entry added, removed or changed.
std::vector<std::string> listingChanges(const FolderListing& before, const FolderListing& after);

// Writes text to a file, replacing it.
bool writeTextFile(const std::string& path, const std::string& text);

#endif
