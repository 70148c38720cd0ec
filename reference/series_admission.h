#ifndef SLICEGRAFT_REFERENCE_SERIES_ADMISSION_H
#define SLICEGRAFT_REFERENCE_SERIES_ADMISSION_H

#include "reference/reference_file.h"
#include "reference/reference_series.h"
#include "reference/reference_status.h"

namespace slicegraft {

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
