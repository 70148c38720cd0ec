#ifndef SLICEGRAFT_DICOM_UNKNOWN_VR_H
#define SLICEGRAFT_DICOM_UNKNOWN_VR_H

namespace slicegraft {

// Has the toolkit read an attribute that arrives as UN in an explicit VR file
// (as some archives forward standard attributes) with the VR its data
// dictionary gives the tag, where it knows the tag; otherwise its text reads
// as the hexadecimal of its bytes. A process-wide switch, set once at start.
void readUnknownVrAsDictionaryVr();

}  // namespace slicegraft

#endif
