#ifndef SLICEGRAFT_REFERENCE_SERIES_LOADER_H
#define SLICEGRAFT_REFERENCE_SERIES_LOADER_H

#include <memory>

#include "common/conversion_settings.h"
#include "reference/candidate_prefetch.h"
#include "reference/file_name_list.h"
#include "reference/reference_series.h"

// Loads the listed DICOM files of one series and one echo time into series,
// adopting the first accepted file's series UID into settings when none was
// given. Prints its progress lines.
void loadReferenceSeries(ConversionSettings& settings, FileNameList& list,
                         ReferenceSeries& series);

// Starts parsing the listed files on threads of their own, for a later
// loadReferenceSeries of the same folder and listing; prints nothing.
std::unique_ptr<CandidatePrefetch> prefetchReferenceSeries(const ConversionSettings& settings,
                                                           FileNameList& list);
// loadReferenceSeries with the files that prefetched parsed ahead (from
// prefetchReferenceSeries of this settings' folder and this very listing), or
// parsed here when it is null.
void loadReferenceSeries(ConversionSettings& settings, FileNameList& list,
                         ReferenceSeries& series, CandidatePrefetch* prefetched);

// Orders the series in place by ascending Slice Location.
void sortBySliceLocation(ReferenceSeries& series);

#endif
