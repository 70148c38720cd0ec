#ifndef SLICEGRAFT_APP_SERIES_LISTING_H
#define SLICEGRAFT_APP_SERIES_LISTING_H

#include <string>
#include <vector>

#include "common/conversion_settings.h"
#include "reference/series_catalogue.h"

namespace slicegraft {

// --list-series: the series of the reference folder (with --recursive, of its
// tree) as a table on standard output, the one thing the program writes
// there; then the run ends. Returns the exit status: success, or failure with
// an error line when the folder lists no file or the table cannot be written.
int listReferenceSeries(const ConversionSettings& settings);

// The table: a header line, then one line per series, its fields separated by
// tabs (Series Instance UID, Modality, Series Number, Series Description,
// number of files, echo times joined by '\', orientation), each line ended by
// a newline. A control character inside a value (a tab, a line break) becomes
// a space, so that every line keeps its seven fields.
std::string seriesTable(const std::vector<SeriesSummary>& series);

}  // namespace slicegraft

#endif
