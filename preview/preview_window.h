#ifndef SLICEGRAFT_PREVIEW_PREVIEW_WINDOW_H
#define SLICEGRAFT_PREVIEW_PREVIEW_WINDOW_H

#include <cstdint>
#include <optional>
#include <vector>

#include "preview/preview_sampling.h"
#include "preview/preview_status.h"

class DcmItem;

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

// The data set's first WindowCenter and WindowWidth as stored values
// (windowFromCenterWidth, with RescaleSlope and RescaleIntercept, 1 and 0
// when absent); none when a window value is absent or unreadable, a rescale
// value present but unreadable, or the window refused (a width below 1, a
// slope of 0): the panel then shows its own minimum to maximum.
std::optional<DisplayWindow> storedDisplayWindowOf(DcmItem* dataset);

// windowLevel of every value a slice holds, worked out once per value rather
// than once per panel pixel. Values that came from 16-bit words span at most
// kMostTabledValues; a wider spread is levelled value by value.
class LevelTable {
public:
    static constexpr std::int64_t kMostTabledValues = 65536;

    LevelTable(const DisplayWindow& window, const SampledSlice& values);

    // windowLevel(window, value) for a value of the slice.
    std::uint8_t operator()(std::int32_t value) const
    {
        return levels_.empty() ? windowLevel(window_, value) : levels_[static_cast<std::size_t>(value - lowest_)];
    }

private:
    DisplayWindow window_;
    std::int32_t lowest_ = 0;
    std::vector<std::uint8_t> levels_;
};

}  // namespace slicegraft

#endif
