#ifndef SLICEGRAFT_REFERENCE_SERIES_LOADER_H
#define SLICEGRAFT_REFERENCE_SERIES_LOADER_H

#include <cstdint>
#include <functional>
#include <string>

#include "reference/folder_listing.h"
#include "reference/reference_series.h"
#include "reference/skipped_files.h"

namespace slicegraft {

// The fields of the command line that pick the reference series.
struct SeriesRequest {
    std::string folder;      // -R
    std::string seriesUid;   // -u; empty: the series of the first file taken
    bool recursive = false;  // --recursive
};

// What the load found.
struct SeriesLoadSummary {
    // NoSeriesFile when no file was taken; the run goes on to say what that
    // leaves it without.
    ReferenceStatus status;
    std::string seriesUid;         // the one asked for, or the first file's when none was
    std::int32_t otherSeries = 0;  // distinct Series Instance UIDs of files skipped for theirs
    // The listed files left out, by reason (those of other series and those
    // never members by design apart).
    SkippedFiles skipped;
};

// Called before each listed file is looked at: its number from 1, of count.
using LoadProgress = std::function<void(std::int32_t fileNumber, std::int32_t count)>;

// Loads the listed DICOM files of one series and one echo time into series,
// taking the first accepted file's series when request names none; only
// files that canBeSeriesMember are taken.
SeriesLoadSummary loadReferenceSeries(const SeriesRequest& request, const std::vector<std::string>& list,
                                      ReferenceSeries& series, const LoadProgress& progress = LoadProgress());

}  // namespace slicegraft

#endif
