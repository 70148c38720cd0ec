#ifndef SLICEGRAFT_REFERENCE_CANDIDATE_LOADING_H
#define SLICEGRAFT_REFERENCE_CANDIDATE_LOADING_H

#include <optional>
#include <string>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "reference/reference_series.h"
#include "reference/skipped_files.h"

namespace slicegraft {

// Loads one file of the reference folder with its path and identity, every
// value but the top-level Pixel Data read in, the SOP class taken from the
// meta header when the dataset has none; nothing when it is not a regular
// DICOM Part 10 file that loads whole and stays the same file while it loads.
std::optional<ReferenceFile> loadCandidate(const std::string& path);
// The same, with why the file was not loaded in skipped when it was not.
std::optional<ReferenceFile> loadCandidate(const std::string& path, SkipReason& skipped);

// The file's Series Instance UID; empty when it has none (a missing UID is a
// UID of its own).
OFString seriesUidOf(DcmFileFormat& file);

// Reads in every value that loading left on disk (those longer than the
// toolkit's read length, at any depth, and in the meta header) except the
// top-level Pixel Data, which the writers replace. Without it such a value
// would be read when the output is saved, from whatever the file holds then.
// False when a value cannot be read.
bool loadValuesButPixelData(DcmFileFormat& file);

// A dataset without a SOP Class UID (an anonymiser may strip it) takes the
// one of its meta header, so that the output names the class in both places
// rather than the toolkit's placeholder.
void adoptMetaSopClass(DcmFileFormat& file);

}  // namespace slicegraft

#endif
