#ifndef SLICEGRAFT_REFERENCE_SERIES_ORDER_H
#define SLICEGRAFT_REFERENCE_SERIES_ORDER_H

#include "reference/reference_series.h"

namespace slicegraft {

// Orders the loaded series in place, the order in which the geometry measures
// it and same-geometry mode grafts it:
// - by Slice Location, when every file has a readable one and that order runs
//   monotonically (either way, ties allowed) along the slice normal, or when
//   not every file has a position to check it with;
// - otherwise by the position along the slice normal (Image Position (Patient)
//   . n, n from the first file's orientation), ascending and stable, when
//   every file has a position and the first file a usable orientation;
// - otherwise by Slice Location as far as it can be read (sortBySliceLocation).
void orderReferenceSeries(ReferenceSeries& series);

// Orders the series in place by ascending Slice Location with an exchange sort
// that is not stable: a file whose location cannot be read keeps its place,
// and ties can end in the reverse of their order.
void sortBySliceLocation(ReferenceSeries& series);

}  // namespace slicegraft

#endif
