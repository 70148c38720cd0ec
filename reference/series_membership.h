#ifndef SLICEGRAFT_REFERENCE_SERIES_MEMBERSHIP_H
#define SLICEGRAFT_REFERENCE_SERIES_MEMBERSHIP_H

class DcmFileFormat;

namespace slicegraft {

// True for a DICOMDIR: a file whose meta header names the Media Storage
// Directory Storage class. It indexes the files of a medium and holds no image.
bool isDirectoryFile(DcmFileFormat& file);

// Whether a loaded file may be a member of a reference series (of its own
// Series Instance UID) at all: never a DICOMDIR, never a file whose Series
// Instance UID is longer than any -u value can be, and with recursive
// (--recursive), where a folder tree brings reports, presentation states and
// the like along, never a file without Pixel Data.
bool canBeSeriesMember(DcmFileFormat& file, bool recursive);

// The same, saying why a file cannot be a member: NotByDesign for a file
// left out by design (a DICOMDIR, a file without Pixel Data under
// --recursive), which is not reported.
enum class Membership { Member, NotByDesign, SeriesUidTooLong };
Membership membershipOf(DcmFileFormat& file, bool recursive);

}  // namespace slicegraft

#endif
