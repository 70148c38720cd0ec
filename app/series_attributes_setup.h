#ifndef SLICEGRAFT_APP_SERIES_ATTRIBUTES_SETUP_H
#define SLICEGRAFT_APP_SERIES_ATTRIBUTES_SETUP_H

#include <cstdint>
#include <optional>
#include <string>

#include "pixels/intensity_map.h"
#include "pixels/kept_values.h"
#include "pixels/slice_words.h"
#include "reference/reference_series.h"
#include "writing/series_attributes.h"
#include "writing/writing_status.h"

namespace slicegraft {

// What the command line asks of the series' attributes: its description and
// number (unset, the reference's stay), whether it is marked as derived (from
// sourcePath, resampled with -r or not), and the root of its UIDs (empty for
// the toolkit's).
struct SeriesAttributeRequest {
    std::optional<std::string> description;
    std::optional<std::int32_t> number;
    bool derived = false;
    std::string sourcePath;
    bool resampled = false;
    std::string uidRoot;
};

// How the run's voxels become its pixel words: the first pass's range, the
// map made of it (onto low..high, or with --keep-values that of kept), and
// the words every file takes. fileVoxels: the words are those of the file's
// own voxels, each once (no resample to other dimensions), so the first
// pass's range is theirs.
struct WrittenPixels {
    IntensityRange range;
    double low = 0.0;
    double high = 0.0;
    std::optional<KeptValues> kept;
    const IntensityMap* map = nullptr;
    SliceWords* words = nullptr;
    bool fileVoxels = true;
};

// The run's series attributes from what the command line asks, its mode and what it writes
// (the reference series in the series order). The source instance is set for
// each file by the caller. Fails, with the error line's text, when the run's
// UIDs have no random run number (NoRunNumber), and as the
// volume's failure when the pass over the words that the series' pixel range
// needs cannot read them (SourceFailed).
OutputStatus setUpSeriesAttributes(const SeriesAttributeRequest& request, bool resliced, const ReferenceSeries& series,
                                   const WrittenPixels& pixels, SeriesAttributes& attributes);

}  // namespace slicegraft

#endif
