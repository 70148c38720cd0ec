/*
 * Takes a textual snapshot of a folder tree and compares two such snapshots. The listing walks the
 * tree and maps relative paths to a description; listingChanges then compares only those strings,
 * so a file rewritten with the same size and modification time shows no difference.
 */
#include "tests/bad_runs/work_folder.h"

#include <filesystem>

namespace slicegraft {

namespace fs = std::filesystem;

FolderListing WorkFolder::listing(const std::string& skipped, const std::vector<std::string>& exempt) const
{
    FolderListing entries;
    std::error_code error;
    fs::recursive_directory_iterator walk(root(), error), end;
    for (; !error && walk != end; walk.increment(error)) {
        // Lexically: a path past the system's limit cannot be looked up.
        const std::string relative = walk->path().lexically_relative(root()).string();
        // An entry whose path is past the system's limit is listed as such,
        // and not entered.
        std::error_code unreachable;
        // Does not follow links, so a symbolic link falls to "other" below, whatever it points to.
        const fs::file_status status = walk->symlink_status(unreachable);
        if (unreachable) {
            entries[relative] = "beyond reach";
            walk.disable_recursion_pending();
            continue;
        }
        // The added slash keeps siblings apart: skipping "out" drops "out/a" but not "output".
        if (!skipped.empty() && (relative == skipped || relative.rfind(skipped + "/", 0) == 0)) {
            if (fs::is_directory(status))
                walk.disable_recursion_pending();
            continue;
        }
        bool isExempt = false;
        for (const std::string& name : exempt)
            isExempt = isExempt || relative == name;
        // Only the exact path is left out; an exempt folder is still entered and its contents
        // listed.
        if (isExempt)
            continue;
        if (fs::is_directory(status)) {
            entries[relative] = "folder";
        } else if (fs::is_regular_file(status)) {
            const auto time = fs::last_write_time(walk->path()).time_since_epoch().count();
            entries[relative] =
                "file of " + std::to_string(fs::file_size(walk->path())) + " bytes, time " + std::to_string(time);
        } else {
            entries[relative] = "other";
        }
    }
    return entries;
}

std::vector<std::string> listingChanges(const FolderListing& before, const FolderListing& after)
{
    std::vector<std::string> changes;
    for (const auto& entry : before) {
        const auto now = after.find(entry.first);
        if (now == after.end())
            changes.push_back("removed " + entry.first);
        else if (now->second != entry.second)
            changes.push_back("changed " + entry.first + ": " + entry.second + " -> " + now->second);
    }
    // The first loop sees only names in before, so new entries need this second pass; they come
    // after all removals and changes.
    for (const auto& entry : after)
        if (before.find(entry.first) == before.end())
            changes.push_back("added " + entry.first + " (" + entry.second + ")");
    return changes;
}

}  // namespace slicegraft
