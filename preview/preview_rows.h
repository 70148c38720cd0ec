#ifndef SLICEGRAFT_PREVIEW_PREVIEW_ROWS_H
#define SLICEGRAFT_PREVIEW_PREVIEW_ROWS_H

#include <vector>

#include "preview/preview_picture.h"
#include "preview/preview_recorder.h"
#include "preview/preview_status.h"
#include "reference/reference_series.h"

namespace slicegraft {

// The rows of the preview after a complete run: each recorded output slice
// with the reference slice at its position.
// - A slice written over a reference file (same-geometry mode) shows that
//   file, loaded again from its path, since the run freed it once it was
//   saved; it must still be the file loaded at the start.
// - Any other (resliced) shows the file of series, still loaded, whose plane
//   is nearest to the slice (nearestReferenceSlice).
// The reference's pixels are its stored values (readReferencePixels, which
// decodes compressed ones and checks the file unchanged on disk); its window
// is its own WindowCenter and WindowWidth where it has a usable one
// (storedDisplayWindowOf). Fails with the reason when a slice was not
// written or a reference file cannot be read again, has changed or does not
// decode; rows is then incomplete.
PreviewStatus previewRowsOf(const std::vector<RecordedSlice>& slices, const ReferenceSeries& series,
                            std::vector<PreviewRow>& rows);

}  // namespace slicegraft

#endif
