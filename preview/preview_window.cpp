/*
 * Maps stored pixel values to grey levels through a display window. The window comes either from
 * the data set, where storedDisplayWindowOf reads the attributes and windowFromCenterWidth
 * converts them to stored values, or from the covered samples through windowOfValues. windowLevel
 * then turns one value into a level, and LevelTable works those levels out ahead for a whole
 * slice. The bounds are in stored values, so pixels need no rescaling before they are levelled.
 */
#include "preview/preview_window.h"

#include <algorithm>
#include <cmath>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>

#include "dicom/attribute_readers.h"

namespace slicegraft {

namespace {

constexpr double kFullLevel = 255.0;
constexpr double kNarrowestWidth = 1.0;  // DICOM's least WindowWidth
constexpr double kIdentitySlope = 1.0;
constexpr double kIdentityIntercept = 0.0;

// The first value of an optional decimal attribute: fallback when it is
// absent, false when it is there but unreadable.
bool readOptionalDecimal(DcmItem* dataset, const DcmTagKey& tag, double fallback, double& value)
{
    value = fallback;
    return !dataset->tagExists(tag, OFFalse) || readDecimals(dataset, tag, &value, 1);
}

}  // namespace

std::uint8_t windowLevel(const DisplayWindow& window, double value)
{
    // Written as a negation so that a NaN bound also ends here; it keeps the division below from
    // having a zero divisor.
    if (!(window.upper > window.lower))
        return value > window.upper ? 255 : 0;
    // For a window of 0..100, value 50 gives floor(127.5 + 0.5) = 128. The clamp comes before the
    // cast because converting an out-of-range double to an 8-bit integer is undefined.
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
        // The first covered value sets both bounds; starting from the default 0 would stretch a
        // range of 100..200 to 0..200.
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
    // Centre 40 and width 400 give -160..239; with slope 1 and intercept -1024 that is 864..1263
    // in stored values.
    const double lowest = center - 0.5 - (width - 1.0) / 2.0;
    const double highest = center - 0.5 + (width - 1.0) / 2.0;
    const double a = (lowest - intercept) / slope;
    const double b = (highest - intercept) / slope;
    // A negative slope swaps the ends: with slope -1 and intercept 0, -160..239 becomes -239..160.
    window.lower = std::min(a, b);
    window.upper = std::max(a, b);
    return PreviewStatus::done();
}

std::optional<DisplayWindow> storedDisplayWindowOf(DcmItem* dataset)
{
    double center = 0.0;
    double width = 0.0;
    double slope = kIdentitySlope;
    double intercept = kIdentityIntercept;
    // The null test has to come first, as readOptionalDecimal dereferences the data set.
    if (dataset == nullptr || !readDecimals(dataset, DCM_WindowCenter, &center, 1) ||
        !readDecimals(dataset, DCM_WindowWidth, &width, 1) ||
        !readOptionalDecimal(dataset, DCM_RescaleSlope, kIdentitySlope, slope) ||
        !readOptionalDecimal(dataset, DCM_RescaleIntercept, kIdentityIntercept, intercept))
        return std::nullopt;
    DisplayWindow window;
    if (!windowFromCenterWidth(center, width, slope, intercept, window).ok())
        return std::nullopt;
    return window;
}

// Both early returns leave levels_ empty, which is the sign for operator() to call windowLevel
// directly.
LevelTable::LevelTable(const DisplayWindow& window, const SampledSlice& values) : window_(window)
{
    if (values.values.empty())
        return;
    // Uncovered pixels count here too, so their 0 also has an entry and a lookup needs no test of
    // covered.
    const auto range = std::minmax_element(values.values.begin(), values.values.end());
    // Taken in 64 bits, since the difference of two 32-bit values can overflow. Values 0..65535
    // give 65536, which is just still tabled.
    const std::int64_t spread = static_cast<std::int64_t>(*range.second) - *range.first + 1;
    if (spread > kMostTabledValues)
        return;
    lowest_ = *range.first;
    levels_.resize(static_cast<std::size_t>(spread));
    for (std::int64_t k = 0; k < spread; ++k)
        levels_[static_cast<std::size_t>(k)] = windowLevel(window, static_cast<double>(lowest_ + k));
}

}  // namespace slicegraft
