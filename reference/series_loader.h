#ifndef SLICEGRAFT_REFERENCE_SERIES_LOADER_H
#define SLICEGRAFT_REFERENCE_SERIES_LOADER_H

#include "common/conversion_settings.h"
#include "reference/file_name_list.h"
#include "reference/reference_series.h"

// Loads the listed DICOM files of one series and one echo time into series,
// adopting the first accepted file's series UID into settings when none was
// given. Prints its progress lines.
void loadReferenceSeries(ConversionSettings& settings, FileNameList& list,
                         ReferenceSeries& series);

#endif
