/*
 * Paints the reference slice in grey and, columnStride pixels to its right, the same grey tinted
 * where the output slice is bright. The scale from panelScaleFor fixes beforehand which grid pixel
 * each panel pixel shows, and the drawing loop looks it up. Reference and output are read with one
 * index, so both must lie on the grid that the scale was made for.
 */
#include "output/preview_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kFullLevel = 255.0;

// Panel pixel index -> grid pixel index for count grid pixels over size panel
// pixels: floor((index + 0.5)·count / size) in whole numbers.
std::vector<int> nearestGridIndices(int size, int count)
{
    std::vector<int> indices(static_cast<std::size_t>(size));
    for (int index = 0; index < size; ++index) {
        // Doubling removes the half, and 64 bits hold the product. Six panel pixels over three
        // grid pixels give 3/12, 9/12, 15/12, 21/12, 27/12 and 33/12, so 0, 0, 1, 1, 2, 2.
        const std::int64_t scaled = (2 * static_cast<std::int64_t>(index) + 1) * count / (2 * static_cast<std::int64_t>(size));
        indices[static_cast<std::size_t>(index)] = static_cast<int>(std::min<std::int64_t>(scaled, count - 1));
    }
    return indices;
}

std::uint8_t blendChannel(std::uint8_t base, std::uint8_t overlay, double opacity)
{
    // The difference is taken as int, so a darker overlay lowers the channel: 200 towards 100 at
    // 0.25 gives 175.
    const double value = std::floor(base + (overlay - base) * opacity + 0.5);
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, kFullLevel));
}

}  // namespace

PanelScale panelScaleFor(const SlicePlane& grid)
{
    const double widthMm = grid.columns * grid.spacingBetweenColumns;
    const double heightMm = grid.rows * grid.spacingBetweenRows;
    const double longerMm = std::max(widthMm, heightMm);
    const double finerSpacing = std::min(grid.spacingBetweenColumns, grid.spacingBetweenRows);
    // The longer side in pixels of the finer spacing: 100 columns of 1 mm by 50 rows of 2 mm give
    // 100.
    const double natural = longerMm / finerSpacing;
    // A small grid is enlarged by a whole factor; the cap below takes precedence over it.
    const double factor = std::max(1.0, std::ceil(kLeastPanelSide / natural));
    const double longerSide = std::min(std::round(natural * factor), static_cast<double>(kMostPanelSide));
    // One scale for both sides keeps the slice's proportions in millimetres, even where its pixels
    // are not square.
    const double millimetresPerPixel = longerMm / longerSide;

    PanelScale scale;
    // A very narrow side may round to 0, hence the minimum of 1.
    scale.width = std::max(1, static_cast<int>(std::round(widthMm / millimetresPerPixel)));
    scale.height = std::max(1, static_cast<int>(std::round(heightMm / millimetresPerPixel)));
    scale.width = std::min(scale.width, kMostPanelSide);
    scale.height = std::min(scale.height, kMostPanelSide);
    scale.gridColumnAt = nearestGridIndices(scale.width, grid.columns);
    scale.gridRowAt = nearestGridIndices(scale.height, grid.rows);
    return scale;
}

Rgb referencePanelColour(const SampledSlice& reference, const DisplayWindow& referenceWindow, std::size_t at)
{
    // The flag decides, since a stored value of 0 may also be a real one.
    if (!reference.covered[at])
        return kUncoveredColour;
    const std::uint8_t grey = windowLevel(referenceWindow, reference.values[at]);
    return {grey, grey, grey};
}

Rgb overlayColour(Rgb base, std::uint8_t outputLevel)
{
    // Output level 0 gives opacity 0 and leaves the base colour as it is; level 255 gives the full
    // kOverlayOpacity.
    const double opacity = kOverlayOpacity * outputLevel / kFullLevel;
    return {blendChannel(base.red, kOverlayColour.red, opacity),
            blendChannel(base.green, kOverlayColour.green, opacity),
            blendChannel(base.blue, kOverlayColour.blue, opacity)};
}

void drawPanelPair(RgbImage& picture, int left, int columnStride, int top, const PanelScale& scale,
                   const SampledSlice& reference, const DisplayWindow& referenceWindow,
                   const SampledSlice& output, const DisplayWindow& outputWindow)
{
    for (int y = 0; y < scale.height; ++y) {
        const std::size_t rowStart = static_cast<std::size_t>(scale.gridRowAt[y]) * reference.columns;
        for (int x = 0; x < scale.width; ++x) {
            const std::size_t at = rowStart + static_cast<std::size_t>(scale.gridColumnAt[x]);
            const Rgb base = referencePanelColour(reference, referenceWindow, at);
            picture.set(left + x, top + y, base);
            picture.set(left + columnStride + x, top + y,
                        overlayColour(base, windowLevel(outputWindow, output.values[at])));
        }
    }
}
