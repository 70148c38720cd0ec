#ifndef SLICEGRAFT_PREVIEW_PREVIEW_WINDOW_H
#define SLICEGRAFT_PREVIEW_PREVIEW_WINDOW_H

#include <cstdint>

#include "preview/preview_sampling.h"
#include "preview/preview_status.h"

namespace slicegraft {

// The range of stored values a panel shows: lower and below as level 0,
// upper and above as level 255.
struct DisplayWindow {
    double lower = 0.0;
    double upper = 0.0;
};

// Level 0..255 of value: 255·(value - lower) / (upper - lower), rounded half
// up and held to 0..255. A flat window (upper <= lower) shows a value above
// it as 255 and every other value as 0.
std::uint8_t windowLevel(const DisplayWindow& window, double value);

// min..max of the covered values; {0, 0} when none is covered.
DisplayWindow windowOfValues(const SampledSlice& values);

// A DICOM linear window (WindowCenter c, WindowWidth w >= 1, in the units
// after RescaleSlope s and RescaleIntercept b) as stored values:
// c - 0.5 ∓ (w - 1) / 2, each taken back through (v - b) / s. Fails for a
// width below 1, a zero slope or a value that is not finite.
PreviewStatus windowFromCenterWidth(double center, double width, double slope, double intercept, DisplayWindow& window);

}  // namespace slicegraft

#endif
