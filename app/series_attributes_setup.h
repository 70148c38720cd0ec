#ifndef SLICEGRAFT_APP_SERIES_ATTRIBUTES_SETUP_H
#define SLICEGRAFT_APP_SERIES_ATTRIBUTES_SETUP_H

#include <cstdint>
#include <optional>
#include <string>

#include "pixels/intensity_map.h"
#include "pixels/kept_values.h"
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

// How the run's voxels become its output values, made once from the first
// pass: its range, with --keep-values how the volume's own values are kept,
// and the map onto the output's values (kOutputLow..kOutputHigh, or the kept
// values' pixels).
struct ValueMap {
    IntensityRange range;
    std::optional<KeptValues> kept;
    IntensityMap map;
};

// The map of a first pass's range; keepValues: --keep-values.
ValueMap valueMapOf(const IntensityRange& range, bool keepValues);

// The run's series attributes from what the command line asks, whether the
// series is resliced, and the value map its derivation describes. The source
// instance is set for each file by the caller. Fails, with the error line's
// text, when the run's UIDs have no random run number (NoRunNumber).
OutputStatus setUpSeriesAttributes(const SeriesAttributeRequest& request, bool resliced, const ValueMap& values,
                                   SeriesAttributes& attributes);

}  // namespace slicegraft

#endif
