#ifndef SLICEGRAFT_OUTPUT_GEOMETRY_MAPPING_H
#define SLICEGRAFT_OUTPUT_GEOMETRY_MAPPING_H

#include <newmat/newmat.h>

#include "common/conversion_settings.h"
#include "output/reference_geometry.h"
#include "reference/reference_series.h"
#include "volume/float_volume.h"

// u × w of two 3-element vectors, each component rounded to single precision.
NEWMAT::ColumnVector crossproduct(const NEWMAT::ColumnVector& u, const NEWMAT::ColumnVector& w);

// Index of the file whose attributes describe the series: the single middle
// file of an odd count, the lower of the two middle files of an even one.
int middleFileIndex(std::uint16_t fileCount);

// Measures the ordered reference series, resamples the volume to it when the
// settings ask for that, and places the volume's centre on the series' centre.
// True when every value was obtained; geometry is filled as far as the step got.
bool deriveGeometry(FloatVolume& volume, const ReferenceSeries& series,
                    const ConversionSettings& settings, ReferenceGeometry& geometry);

#endif
