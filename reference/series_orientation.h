#ifndef SLICEGRAFT_REFERENCE_SERIES_ORIENTATION_H
#define SLICEGRAFT_REFERENCE_SERIES_ORIENTATION_H

#include <cstdint>

#include "reference/reference_series.h"
#include "reference/slice_normal.h"

namespace slicegraft {

// Largest difference in any one direction cosine between two files that still
// counts as one orientation. Files of one stack carry the same cosines up to
// rounding in their last written decimal (a decimal string holds at most 16
// characters); 1e-4 lies far above that and far below any change of plane (a
// tilt of 0.006 degrees), while the planes of a localizer or of projections
// differ by tens of degrees.
constexpr double kOrientationTolerance = 1e-4;

// True when every direction cosine of a lies within the tolerance of b's.
bool isSameOrientation(const double a[kOrientationValues], const double b[kOrientationValues]);

// Index of the first file of the series whose Image Orientation (Patient)
// differs from orientation by more than the tolerance; -1 when none does.
// Files whose orientation cannot be read are passed over.
std::int32_t findOtherOrientation(const ReferenceSeries& series, const double orientation[kOrientationValues]);

}  // namespace slicegraft

#endif
