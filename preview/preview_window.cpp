#include "preview/preview_window.h"

#include <algorithm>
#include <cmath>

namespace slicegraft {

namespace {

constexpr double kFullLevel = 255.0;
constexpr double kNarrowestWidth = 1.0;  // DICOM's least WindowWidth

}  // namespace

std::uint8_t windowLevel(const DisplayWindow& window, double value)
{
    if (!(window.upper > window.lower))
        return value > window.upper ? 255 : 0;
    const double level = std::floor(kFullLevel * (value - window.lower) / (window.upper - window.lower) + 0.5);
    return static_cast<std::uint8_t>(std::clamp(level, 0.0, kFullLevel));
}

DisplayWindow windowOfValues(const SampledSlice& values)
{
    DisplayWindow window;
    bool any = false;
    for (std::size_t k = 0; k < values.values.size(); ++k) {
        if (!values.covered[k])
            continue;
        const double value = values.values[k];
        if (!any) {
            window.lower = window.upper = value;
            any = true;
        } else {
            window.lower = std::min(window.lower, value);
            window.upper = std::max(window.upper, value);
        }
    }
    return window;
}

PreviewStatus windowFromCenterWidth(double center, double width, double slope, double intercept, DisplayWindow& window)
{
    if (!std::isfinite(center) || !std::isfinite(width) || !std::isfinite(slope) || !std::isfinite(intercept))
        return PreviewStatus::failed(PreviewFailure::UnusableWindow,
                                     "the reference's window or rescale is not a finite number");
    if (width < kNarrowestWidth)
        return PreviewStatus::failed(PreviewFailure::UnusableWindow, "the reference's window width is below 1");
    if (slope == 0.0)
        return PreviewStatus::failed(PreviewFailure::UnusableWindow, "the reference's rescale slope is 0");
    const double lowest = center - 0.5 - (width - 1.0) / 2.0;
    const double highest = center - 0.5 + (width - 1.0) / 2.0;
    const double a = (lowest - intercept) / slope;
    const double b = (highest - intercept) / slope;
    window.lower = std::min(a, b);
    window.upper = std::max(a, b);
    return PreviewStatus::done();
}

}  // namespace slicegraft
