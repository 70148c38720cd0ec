#ifndef SLICEGRAFT_OUTPUT_GEOMETRY_MAPPING_H
#define SLICEGRAFT_OUTPUT_GEOMETRY_MAPPING_H

#include <newmat/newmat.h>

#include "output/reference_geometry.h"
#include "reference/reference_series.h"
#include "volume/volume_grid.h"

// u × w of two 3-element vectors, each component rounded to single precision.
NEWMAT::ColumnVector crossproduct(const NEWMAT::ColumnVector& u, const NEWMAT::ColumnVector& w);

// Index of the file whose attributes describe the series: the single middle
// file of an odd count, the lower of the two middle files of an even one.
int middleFileIndex(std::uint16_t fileCount);

// Measures the ordered reference series and places the centre of a volume of
// this grid (as it will be written: resampled already when -r asks for that)
// on the series' centre. True when every value was obtained; geometry is
// filled as far as the step got.
bool deriveGeometry(const VolumeGrid& volume, const ReferenceSeries& series, ReferenceGeometry& geometry);

#endif
