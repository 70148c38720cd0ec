#ifndef SLICEGRAFT_REFERENCE_LOADED_HEADER_H
#define SLICEGRAFT_REFERENCE_LOADED_HEADER_H

class DcmFileFormat;

namespace slicegraft {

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
