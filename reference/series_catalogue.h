#ifndef SLICEGRAFT_REFERENCE_SERIES_CATALOGUE_H
#define SLICEGRAFT_REFERENCE_SERIES_CATALOGUE_H

#include <cstdint>
#include <string>
#include <vector>

#include "reference/folder_listing.h"
#include "reference/skipped_files.h"

namespace slicegraft {

// One series of a reference folder as --list-series shows it.
struct SeriesSummary {
    std::string uid;                // Series Instance UID, empty for files without one
    std::string modality;           // of the series' first file
    std::string seriesNumber;       // of the first file, as written
    std::string description;        // Series Description of the first file
    std::int32_t files = 0;         // files of the series, every echo time counted
    std::vector<double> echoTimes;  // the distinct readable Echo Times, ascending
    // "axial", "sagittal", "coronal" or "oblique" (slicePlaneName of the
    // first readable orientation), "mixed" when a file's orientation differs
    // from it (as resliced mode would refuse), empty when no file has one.
    std::string orientation;
};

// The series of the listed files, in the order of their first files (so the
// default series, the one a run without -u takes, comes first). A file counts
// when the series loader could take it: it loads (loadCandidate) and can be a
// series member (canBeSeriesMember, with recursive as --recursive). Each file
// is freed once looked at.
std::vector<SeriesSummary> catalogueSeries(const std::string& folder, bool recursive,
                                           const std::vector<std::string>& list);
// The same, counting in skipped the files that do not count and why (as the
// series loader does, but for echo times, which the catalogue takes all of).
std::vector<SeriesSummary> catalogueSeries(const std::string& folder, bool recursive,
                                           const std::vector<std::string>& list, SkippedFiles& skipped);

}  // namespace slicegraft

#endif
