#ifndef SLICEGRAFT_REFERENCE_SERIES_ADMISSION_H
#define SLICEGRAFT_REFERENCE_SERIES_ADMISSION_H

#include "reference/reference_series.h"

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

// Whether a loaded file can be a reference file of either mode: refused, with
// the reason naming the file, when it is a multi-frame image (MultiFrame:
// NumberOfFrames above 1; each output file is one slice, and it would keep the
// count) or when its pixel data are compressed in a transfer syntax that no
// registered decoder reads (UndecodableSyntax; JPEG 2000 among them). The
// syntax is named as the toolkit names it, with its UID. A freed file or one
// without a data set is admitted: there is nothing to refuse in it.
ReferenceStatus admitReferenceFile(const ReferenceFile& reference);

// The first refusal among the series' files, in their order; fine when every
// file is admitted.
ReferenceStatus admitReferenceSeries(const ReferenceSeries& series);

}  // namespace slicegraft

#endif
