#ifndef SLICEGRAFT_REFERENCE_REFERENCE_SERIES_H
#define SLICEGRAFT_REFERENCE_REFERENCE_SERIES_H

#include "reference/vorn_array.h"

class DcmFileFormat;

// The loaded files of the selected series and echo time, in slice-location
// order once sorted. The holder owns the files and frees them with
// releaseReferenceSeries.
using ReferenceSeries = VornArray<DcmFileFormat*>;

// Destroys every loaded file of the series and clears its slots to null.
void releaseReferenceSeries(ReferenceSeries& series);

// Releases the series' files when it goes out of scope.
class ReferenceSeriesGuard {
public:
    explicit ReferenceSeriesGuard(ReferenceSeries& series) : series_(series) {}
    ~ReferenceSeriesGuard() { releaseReferenceSeries(series_); }
    ReferenceSeriesGuard(const ReferenceSeriesGuard&) = delete;
    ReferenceSeriesGuard& operator=(const ReferenceSeriesGuard&) = delete;

private:
    ReferenceSeries& series_;
};

#endif
