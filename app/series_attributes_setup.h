#ifndef SLICEGRAFT_APP_SERIES_ATTRIBUTES_SETUP_H
#define SLICEGRAFT_APP_SERIES_ATTRIBUTES_SETUP_H

#include <string>

#include "common/conversion_settings.h"
#include "output/series_attributes.h"
#include "reference/reference_series.h"
#include "volume/float_volume.h"
#include "volume/intensity_scan.h"

// How the run's values became pixels: the source's finite extremes mapped
// onto low..high.
struct IntensityMapping {
    IntensityScan source;
    double low = 0.0;
    double high = 0.0;
};

// The run's series attributes from its settings, its mode and what it writes
// (the volume as its pixels will be made, the reference series in the series
// order). The source instance is set for each file by the caller. False, with
// the error line's text in error, when the UIDs under --uid-root have no
// random run number.
bool setUpSeriesAttributes(const ConversionSettings& settings, bool resliced, const ReferenceSeries& series,
                           const FloatVolume& volume, const IntensityMapping& mapping,
                           SeriesAttributes& attributes, std::string& error);

#endif
