#include "reference/folder_listing.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "common/files.h"

namespace slicegraft {

bool appendFileName(std::vector<std::string>& names, const char* name, std::size_t length)
{
    // A name that finds no room is skipped like a file that does not load.
    try {
        names.emplace_back(name, length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

namespace {

// A DICOM Part 10 file: a 128-byte preamble, then the marker "DICM".
constexpr std::size_t kPreambleLength = 128;
constexpr char kDicomMarker[] = {'D', 'I', 'C', 'M'};
constexpr std::size_t kMarkedPrefixLength = kPreambleLength + sizeof kDicomMarker;

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

bool isSelfOrParent(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// What an entry of a folder is to the listing.
enum class EntryKind { PlainFile, NoFile, Skipped };

// Only regular files (directly or through a symbolic link) can be reference
// files. Anything else - subfolders, but also pipes, sockets, devices and
// dangling links - is left out. The loader checks again when it opens a file:
// the entry can change between listing and loading. An entry whose stat fails
// for another reason than a missing target may be a file, and is counted in
// skipped with its reason.
EntryKind kindOf(const std::string& folder, const dirent& entry, SkippedFiles& skipped)
{
    if (entry.d_type == DT_REG)
        return EntryKind::PlainFile;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return EntryKind::NoFile;
    const std::string path = joinPath(folder, entry.d_name);
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        return S_ISREG(status.st_mode) ? EntryKind::PlainFile : EntryKind::NoFile;
    if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR)
        return EntryKind::NoFile;
    skipped.add(errno == ENAMETOOLONG ? SkipReason::PathTooLong : SkipReason::CannotOpen, path);
    return EntryKind::Skipped;
}

// Appends name to list; a name that finds no memory is counted in skipped.
bool appendName(const std::string& folder, const char* name, std::size_t length, std::vector<std::string>& list,
                SkippedFiles& skipped)
{
    if (appendFileName(list, name, length))
        return true;
    skipped.add(SkipReason::OutOfMemory, joinPath(folder, std::string(name, length)));
    return false;
}

// A folder of the tree that --recursive walks: a real folder, never one
// reached through a symbolic link (which could lead outside the tree or back
// into it).
bool isRealFolder(const std::string& folder, const dirent& entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_UNKNOWN)
        return false;
    struct stat status;
    return lstat(joinPath(folder, entry.d_name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

struct TreeEntry {
    std::string name;
    bool isFolder = false;
};

// The plain files and real folders directly inside folder, sorted byte-wise
// by name. The folder is closed before any subfolder is opened, so a deep tree
// holds one descriptor at a time. A subfolder (isSubfolder) that cannot be
// opened is counted in skipped.
std::vector<TreeEntry> sortedEntries(const std::string& folder, bool isSubfolder, SkippedFiles& skipped)
{
    std::vector<TreeEntry> entries;
    std::unique_ptr<DIR, DirectoryCloser> directory(opendir(folder.c_str()));
    if (!directory) {
        if (isSubfolder)
            skipped.add(errno == ENAMETOOLONG ? SkipReason::FolderPathTooLong : SkipReason::FolderCannotOpen, folder);
        return entries;
    }
    while (const dirent* entry = readdir(directory.get())) {
        if (isSelfOrParent(entry->d_name))
            continue;
        const bool isFolder = isRealFolder(folder, *entry);
        if (isFolder || kindOf(folder, *entry, skipped) == EntryKind::PlainFile)
            entries.push_back(TreeEntry{entry->d_name, isFolder});
    }
    // std::string compares its characters as unsigned bytes.
    std::sort(entries.begin(), entries.end(), [](const TreeEntry& a, const TreeEntry& b) { return a.name < b.name; });
    return entries;
}

// Appends the files of the tree under root/relative, depth first: each
// subfolder's files at the subfolder's place in the sorted order. Names are
// relative to root.
void appendTree(const std::string& root, const std::string& relative, std::vector<std::string>& list, bool& listedAny,
                SkippedFiles& skipped)
{
    const std::string folder = relative.empty() ? root : joinPath(root, relative);
    for (const TreeEntry& entry : sortedEntries(folder, !relative.empty(), skipped)) {
        const std::string name = relative.empty() ? entry.name : joinPath(relative, entry.name);
        if (entry.isFolder)
            appendTree(root, name, list, listedAny, skipped);
        else if (appendName(root, name.c_str(), name.size(), list, skipped))
            listedAny = true;
    }
}

bool listTree(const std::string& folder, std::vector<std::string>& list, SkippedFiles& skipped)
{
    bool listedAny = false;
    appendTree(folder, std::string(), list, listedAny, skipped);
    return listedAny;
}

// The plain files directly inside folder, in directory order.
bool listFolder(const std::string& folder, std::vector<std::string>& list, SkippedFiles& skipped)
{
    std::unique_ptr<DIR, DirectoryCloser> directory(opendir(folder.c_str()));
    if (!directory)
        return false;

    bool listedAny = false;
    while (const dirent* entry = readdir(directory.get())) {
        if (isSelfOrParent(entry->d_name))
            continue;
        // The system bounds the name; a path too long to open is counted by
        // the loader like any file that does not load.
        const std::size_t length = std::strlen(entry->d_name);
        if (kindOf(folder, *entry, skipped) != EntryKind::PlainFile)
            continue;
        if (appendName(folder, entry->d_name, length, list, skipped))
            listedAny = true;
    }
    return listedAny;
}

}  // namespace

ReferenceStatus listReferenceFolder(const std::string& folder, bool recursive, std::vector<std::string>& list)
{
    SkippedFiles ignored;
    return listReferenceFolder(folder, recursive, list, ignored);
}

ReferenceStatus listReferenceFolder(const std::string& folder, bool recursive, std::vector<std::string>& list,
                                    SkippedFiles& skipped)
{
    const bool listedAny = recursive ? listTree(folder, list, skipped) : listFolder(folder, list, skipped);
    if (!listedAny)
        return ReferenceStatus::failed(ReferenceProblem::NoFiles, "No files found in specified DICOM folder");
    return ReferenceStatus::done();
}

bool hasPart10Marker(const RegularFile& file)
{
    std::array<char, kMarkedPrefixLength> prefix;
    if (!file.readAt(0, prefix.data(), prefix.size()))
        return false;
    return std::memcmp(prefix.data() + kPreambleLength, kDicomMarker, sizeof kDicomMarker) == 0;
}

bool isDicomPart10File(const char* path, FileIdentity* identity)
{
    if (path == nullptr)
        return false;
    RegularFile file;
    if (!file.open(path) || !hasPart10Marker(file))
        return false;
    if (identity != nullptr)
        *identity = file.identity();
    return true;
}

}  // namespace slicegraft
