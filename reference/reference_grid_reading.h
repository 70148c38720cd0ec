#ifndef SLICEGRAFT_REFERENCE_REFERENCE_GRID_READING_H
#define SLICEGRAFT_REFERENCE_REFERENCE_GRID_READING_H

#include <string>

#include "geometry/placement_grids.h"
#include "reference/reference_series.h"

namespace slicegraft {

// The ordered series' grid for header placement: Rows, Columns, Pixel
// Spacing and Image Orientation (Patient) of the middle file (the file that
// describes the series, as for centred placement), and the Image Position
// (Patient) of every file in the series' order. False, with the reason in
// words, for a series without files, a value that cannot be read (naming the
// file and the attribute), or files that mix orientations. Whether the
// values make a usable grid is the placement's check (describeReference).
bool readReferenceGrid(const ReferenceSeries& series, ReferenceGrid& grid, std::string& problem);

}  // namespace slicegraft

#endif
