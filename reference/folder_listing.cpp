#include "reference/folder_listing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "common/path_join.h"

namespace slicegraft {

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

// Only regular files (directly or through a symbolic link) can be reference
// files. Anything else - subfolders, but also pipes, sockets, devices and
// dangling links - is left out. The loader checks again when it opens a file:
// the entry can change between listing and loading.
bool isPlainFile(const std::string& folder, const dirent& entry)
{
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat status;
    if (stat(joinPath(folder, entry.d_name).c_str(), &status) != 0)
        return false;
    return S_ISREG(status.st_mode);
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
// holds one descriptor at a time.
std::vector<TreeEntry> sortedEntries(const std::string& folder)
{
    std::vector<TreeEntry> entries;
    std::unique_ptr<DIR, DirectoryCloser> directory(opendir(folder.c_str()));
    if (!directory)
        return entries;
    while (const dirent* entry = readdir(directory.get())) {
        if (isSelfOrParent(entry->d_name))
            continue;
        const bool isFolder = isRealFolder(folder, *entry);
        if (isFolder || isPlainFile(folder, *entry))
            entries.push_back(TreeEntry{entry->d_name, isFolder});
    }
    // std::string compares its characters as unsigned bytes.
    std::sort(entries.begin(), entries.end(), [](const TreeEntry& a, const TreeEntry& b) { return a.name < b.name; });
    return entries;
}

// Appends the files of the tree under root/relative, depth first: each
// subfolder's files at the subfolder's place in the sorted order. Names are
// relative to root.
void appendTree(const std::string& root, const std::string& relative, FileNameList& list, bool& listedAny)
{
    const std::string folder = relative.empty() ? root : joinPath(root, relative);
    for (const TreeEntry& entry : sortedEntries(folder)) {
        const std::string name = relative.empty() ? entry.name : joinPath(relative, entry.name);
        if (entry.isFolder)
            appendTree(root, name, list, listedAny);
        else if (list.append(name.c_str(), name.size()))
            listedAny = true;
    }
}

bool listTree(const std::string& folder, FileNameList& list)
{
    bool listedAny = false;
    appendTree(folder, std::string(), list, listedAny);
    return listedAny;
}

// The plain files directly inside folder, in directory order.
bool listFolder(const std::string& folder, FileNameList& list)
{
    std::unique_ptr<DIR, DirectoryCloser> directory(opendir(folder.c_str()));
    if (!directory)
        return false;

    bool listedAny = false;
    while (const dirent* entry = readdir(directory.get())) {
        if (isSelfOrParent(entry->d_name))
            continue;
        // The system bounds the name; a path too long to open is skipped
        // by the loader like any file that does not load.
        const std::size_t length = std::strlen(entry->d_name);
        if (!isPlainFile(folder, *entry))
            continue;
        if (list.append(entry->d_name, length))
            listedAny = true;
    }
    return listedAny;
}

}  // namespace

ReferenceStatus listReferenceFolder(const std::string& folder, bool recursive, FileNameList& list)
{
    const bool listedAny = recursive ? listTree(folder, list) : listFolder(folder, list);
    if (!listedAny)
        return ReferenceStatus::refused(ReferenceProblem::NoFiles, "No files found in specified DICOM folder");
    return ReferenceStatus::fine();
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
