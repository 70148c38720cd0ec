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

// Appends the length bytes at name to names (the names, relative to the
// reference folder, of its plain files, in listing order); false, with names
// as they were, when there is no memory for it.
bool appendFileName(std::vector<std::string>& names, const char* name, std::size_t length);

// Appends the bare name of every plain file directly inside folder (hidden
// files included, subfolders not), in directory order. With recursive
// (--recursive), the names (relative to folder) of the plain files in the
// folder and all its subfolders, in each folder's byte-wise order of names, a
// subfolder's files at its place in that order; folders reached through a
// symbolic link are not entered. Refused (NoFiles) when no name was listed.
ReferenceStatus listReferenceFolder(const std::string& folder, bool recursive, std::vector<std::string>& list);
// The same, counting in skipped what was seen but not listed: an entry that
// may be a plain file but cannot be looked at (its path too long, a refused
// stat), a name that finds no memory, and with recursive a subfolder that
// cannot be opened. Entries that are no files (subfolders read flat, pipes,
// devices, dangling links) are not counted, nor the folder itself when it
// cannot be opened (the refusal says so).
ReferenceStatus listReferenceFolder(const std::string& folder, bool recursive, std::vector<std::string>& list,
                                    SkippedFiles& skipped);

// True when the open file holds at least 132 bytes and bytes 128..131 are "DICM".
bool hasPart10Marker(const RegularFile& file);

// True when path names a regular file (opened without blocking) with the
// marker. identity, when given, receives what the open found.
bool isDicomPart10File(const char* path, FileIdentity* identity = nullptr);

}  // namespace slicegraft

#endif
