#ifndef SLICEGRAFT_REFERENCE_SERIES_LOADER_H
#define SLICEGRAFT_REFERENCE_SERIES_LOADER_H

#include <cstdint>

#include "common/conversion_settings.h"
#include "reference/file_name_list.h"
#include "reference/reference_series.h"

// What the load passed over besides unreadable files and other echo times.
struct SeriesLoadSummary {
    std::int32_t otherSeries = 0;   // distinct Series Instance UIDs of files skipped for theirs
};

// Loads the listed DICOM files of one series and one echo time into series,
// adopting the first accepted file's series UID into settings when none was
// given; only files that canBeSeriesMember are taken. Prints its progress lines.
SeriesLoadSummary loadReferenceSeries(ConversionSettings& settings, FileNameList& list,
                                      ReferenceSeries& series);

#endif
