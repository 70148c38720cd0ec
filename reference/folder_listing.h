#ifndef SLICEGRAFT_REFERENCE_FOLDER_LISTING_H
#define SLICEGRAFT_REFERENCE_FOLDER_LISTING_H

#include "common/conversion_settings.h"
#include "reference/file_name_list.h"

// Longest file name that the listing keeps.
constexpr std::size_t kMaxListedNameLength = 254;

// Appends the bare name of every plain file directly inside the reference
// folder (hidden files included, subfolders not), in directory order. True when
// at least one name was listed.
bool listReferenceFolder(const ConversionSettings& settings, FileNameList& list);

// True when the file holds at least 132 bytes and bytes 128..131 are "DICM".
bool isDicomPart10File(const char* path);

#endif
