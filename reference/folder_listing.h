#ifndef SLICEGRAFT_REFERENCE_FOLDER_LISTING_H
#define SLICEGRAFT_REFERENCE_FOLDER_LISTING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reference/reference_series.h"
#include "reference/regular_file.h"
#include "reference/skipped_files.h"

namespace slicegraft {

// The names (relative to the reference folder) of its plain files, in
// listing order.
class FileNameList {
public:
    // Appends the length bytes at name; false, with the list as it was, when
    // there is no memory for it.
    bool append(const char* name, std::size_t length);

    std::int32_t count() const;
    const std::string& operator[](std::int32_t index) const;
    std::vector<std::string>::const_iterator begin() const;
    std::vector<std::string>::const_iterator end() const;

private:
    std::vector<std::string> names_;
};

// Appends the bare name of every plain file directly inside folder (hidden
// files included, subfolders not), in directory order. With recursive
// (--recursive), the names (relative to folder) of the plain files in the
// folder and all its subfolders, in each folder's byte-wise order of names, a
// subfolder's files at its place in that order; folders reached through a
// symbolic link are not entered. Refused (NoFiles) when no name was listed.
ReferenceStatus listReferenceFolder(const std::string& folder, bool recursive, FileNameList& list);
// The same, counting in skipped what was seen but not listed: an entry that
// may be a plain file but cannot be looked at (its path too long, a refused
// stat), a name that finds no memory, and with recursive a subfolder that
// cannot be opened. Entries that are no files (subfolders read flat, pipes,
// devices, dangling links) are not counted, nor the folder itself when it
// cannot be opened (the refusal says so).
ReferenceStatus listReferenceFolder(const std::string& folder, bool recursive, FileNameList& list,
                                    SkippedFiles& skipped);

// True when the open file holds at least 132 bytes and bytes 128..131 are "DICM".
bool hasPart10Marker(const RegularFile& file);

// True when path names a regular file (opened without blocking) with the
// marker. identity, when given, receives what the open found.
bool isDicomPart10File(const char* path, FileIdentity* identity = nullptr);

}  // namespace slicegraft

#endif
