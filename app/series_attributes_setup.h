#ifndef SLICEGRAFT_APP_SERIES_ATTRIBUTES_SETUP_H
#define SLICEGRAFT_APP_SERIES_ATTRIBUTES_SETUP_H

#include "common/conversion_settings.h"
#include "output/output_status.h"
#include "output/series_attributes.h"
#include "output/slice_words.h"
#include "reference/reference_series.h"
#include "volume/intensity_map.h"

#include <optional>

#include "output/kept_values.h"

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

// The run's series attributes from its settings, its mode and what it writes
// (the reference series in the series order). The source instance is set for
// each file by the caller. Fails, with the error line's text, when the UIDs
// under --uid-root have no random run number, and as the volume's failure
// (sourceFailed) when the pass over the words that the series' pixel range
// needs cannot read them.
OutputStatus setUpSeriesAttributes(const ConversionSettings& settings, bool resliced, const ReferenceSeries& series,
                                   const WrittenPixels& pixels, SeriesAttributes& attributes);

#endif
