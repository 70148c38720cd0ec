/*
 * Sizes the panels of a slice and paints them into a picture. panelScaleFor gives the panel's size
 * and the grid pixels to show; both slices are then sampled at that selection, outside this code,
 * and handed to drawPanelPair. That function turns values into grey levels through one LevelTable
 * per slice and looks up the blended colours in an OverlayTable, so the pixel loop does no
 * blending unless segments are drawn. Both blending paths end in blendChannel, which works in
 * whole numbers.
 */
#include "preview/preview_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace slicegraft {

namespace {

constexpr int kFullLevel = 255;

// Panel pixel index -> grid pixel index for count grid pixels over size panel
// pixels: floor((index + 0.5)·count / size) in whole numbers.
std::vector<int> nearestGridIndices(int size, int count)
{
    // Doubling index + 0.5 and size keeps the sum in whole numbers: 4 panel pixels over 2 grid
    // pixels give 2/8, 6/8, 10/8 and 14/8, so indices 0, 0, 1, 1. Shrinking 4 grid pixels to 2
    // picks 1 and 3.
    std::vector<int> indices(static_cast<std::size_t>(size));
    for (int index = 0; index < size; ++index) {
        const std::int64_t scaled =
            (2 * static_cast<std::int64_t>(index) + 1) * count / (2 * static_cast<std::int64_t>(size));
        indices[static_cast<std::size_t>(index)] = static_cast<int>(std::min<std::int64_t>(scaled, count - 1));
    }
    return indices;
}

// base + (overlay - base)·a with a = 3·level / (5·255), rounded half up: in
// units of 1/(5·255) the sum is never negative, so whole-number division floors it.
std::uint8_t blendChannel(std::uint8_t base, std::uint8_t overlay, std::uint8_t level)
{
    // For base 96, overlay 0 and level 255, scaled is 96·1275 - 96·765 = 48960, or 38.4 units,
    // which becomes 38.
    constexpr int kUnits = kOverlayOpacityDenominator * kFullLevel;
    const int scaled = base * kUnits + (overlay - base) * kOverlayOpacityNumerator * level;
    // kUnits is odd, so both sides are doubled to add exactly half a unit before the division.
    return static_cast<std::uint8_t>((2 * scaled + kUnits) / (2 * kUnits));
}

// overlayColour of every reference grey (0..255) and of kUncoveredColour
// (index 256) at every output level, worked out once per panel pair.
class OverlayTable {
public:
    static constexpr int kUncoveredIndex = kFullLevel + 1;

    // Holds 257 · 256 colours: a run of 256 levels for each grey, then one for the uncovered
    // colour.
    OverlayTable() : colours_(static_cast<std::size_t>(kUncoveredIndex + 1) * (kFullLevel + 1))
    {
        for (int base = 0; base <= kUncoveredIndex; ++base)
            for (int level = 0; level <= kFullLevel; ++level)
                colours_[index(base, level)] = overlayColour(baseColour(base), static_cast<std::uint8_t>(level));
    }

    static Rgb baseColour(int base)
    {
        // Index 256 wraps to 0 here, but the next line then picks kUncoveredColour and ignores
        // grey.
        const std::uint8_t grey = static_cast<std::uint8_t>(base);
        return base == kUncoveredIndex ? kUncoveredColour : Rgb{grey, grey, grey};
    }
    const Rgb& operator()(int base, std::uint8_t level) const { return colours_[index(base, level)]; }

private:
    static std::size_t index(int base, int level) { return static_cast<std::size_t>(base) * (kFullLevel + 1) + level; }

    std::vector<Rgb> colours_;
};

}  // namespace

// Divides by the spacings without testing them, so they must be positive; prepareRow calls
// checkSliceImage first. A grid of 100 columns by 50 rows at 1 mm has natural 100, which needs
// factor 3 to reach 256, so the panel becomes 300 by 150.
PanelScale panelScaleFor(const SlicePlane& grid)
{
    const double widthMm = grid.columns * grid.spacingBetweenColumns;
    const double heightMm = grid.rows * grid.spacingBetweenRows;
    const double longerMm = std::max(widthMm, heightMm);
    // Counting in the finer spacing gives the closer-spaced direction at least one panel pixel per
    // grid pixel, until kMostPanelSide forces a reduction.
    const double finerSpacing = std::min(grid.spacingBetweenColumns, grid.spacingBetweenRows);
    const double natural = longerMm / finerSpacing;
    const double factor = std::max(1.0, std::ceil(kLeastPanelSide / natural));
    const double longerSide = std::min(std::round(natural * factor), static_cast<double>(kMostPanelSide));
    const double millimetresPerPixel = longerMm / longerSide;

    PanelScale scale;
    // A very thin slice could round to 0 pixels on its shorter side; at least one keeps the panel
    // drawable.
    scale.width = std::max(1, static_cast<int>(std::round(widthMm / millimetresPerPixel)));
    scale.height = std::max(1, static_cast<int>(std::round(heightMm / millimetresPerPixel)));
    scale.width = std::min(scale.width, kMostPanelSide);
    scale.height = std::min(scale.height, kMostPanelSide);
    scale.shown.columns = nearestGridIndices(scale.width, grid.columns);
    scale.shown.rows = nearestGridIndices(scale.height, grid.rows);
    return scale;
}

Rgb overlayColour(Rgb base, std::uint8_t outputLevel)
{
    return {blendChannel(base.red, kOverlayColour.red, outputLevel),
            blendChannel(base.green, kOverlayColour.green, outputLevel),
            blendChannel(base.blue, kOverlayColour.blue, outputLevel)};
}

Rgb segmentOverlayColour(Rgb base, Rgb segment)
{
    const std::uint8_t full = kFullLevel;
    return {blendChannel(base.red, segment.red, full), blendChannel(base.green, segment.green, full),
            blendChannel(base.blue, segment.blue, full)};
}

void drawPanelPair(RgbImage& picture, int left, int columnStride, int top, const SampledSlice& reference,
                   const DisplayWindow& referenceWindow, const SampledSlice& output, const DisplayWindow& outputWindow,
                   const std::vector<Rgb>* segmentColours)
{
    // Each slice gets its own table, because the two windows and value ranges are independent.
    const LevelTable referenceLevel(referenceWindow, reference);
    const LevelTable outputLevel(outputWindow, output);
    const OverlayTable overlay;
    // The part of the panels that lies inside the picture.
    const int width = std::min(reference.columns, output.columns);
    const int height = std::min(reference.rows, output.rows);
    // One clipped range serves both panels: the reference panel limits it on the left and the
    // output panel, further right, limits it on the right. This relies on columnStride not being
    // negative.
    const int firstX = std::max(0, -left);
    const int endX = std::min(width, picture.width() - (left + columnStride));
    const int firstY = std::max(0, -top);
    const int endY = std::min(height, picture.height() - top);
    for (int y = firstY; y < endY; ++y) {
        std::uint8_t* referencePixel =
            picture.row(top + y) + static_cast<std::size_t>(left + firstX) * RgbImage::kChannels;
        std::uint8_t* outputPixel = referencePixel + static_cast<std::size_t>(columnStride) * RgbImage::kChannels;
        for (int x = firstX; x < endX; ++x) {
            // Each slice is indexed with its own column count, since the shared width may be
            // narrower than either row.
            const std::size_t referenceAt = static_cast<std::size_t>(y) * reference.columns + x;
            const std::size_t outputAt = static_cast<std::size_t>(y) * output.columns + x;
            const int baseIndex = reference.covered[referenceAt] ? referenceLevel(reference.values[referenceAt])
                                                                 : OverlayTable::kUncoveredIndex;
            const Rgb base = OverlayTable::baseColour(baseIndex);
            const std::int32_t value = output.values[outputAt];
            Rgb over;
            if (segmentColours == nullptr)
                over = overlay(baseIndex, outputLevel(value));
            else if (value >= 1 && static_cast<std::size_t>(value) <= segmentColours->size())
                over = segmentOverlayColour(base, (*segmentColours)[static_cast<std::size_t>(value) - 1]);
            else
                over = base;
            referencePixel[0] = base.red;
            referencePixel[1] = base.green;
            referencePixel[2] = base.blue;
            outputPixel[0] = over.red;
            outputPixel[1] = over.green;
            outputPixel[2] = over.blue;
            referencePixel += RgbImage::kChannels;
            outputPixel += RgbImage::kChannels;
        }
    }
}

}  // namespace slicegraft
