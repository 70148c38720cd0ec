#ifndef SLICEGRAFT_PREVIEW_PREVIEW_PANEL_H
#define SLICEGRAFT_PREVIEW_PREVIEW_PANEL_H

#include <vector>

#include "preview/png_image.h"
#include "preview/preview_sampling.h"
#include "preview/preview_slice.h"
#include "preview/preview_window.h"

namespace slicegraft {

// A panel's longer side, in picture pixels: grids smaller than the least are
// enlarged by a whole factor up to it or past it, larger ones shrunk to the most.
constexpr int kLeastPanelSide = 256;
constexpr int kMostPanelSide = 512;

// The size of a slice's panel and the grid pixel each panel pixel shows:
// panel pixel (y, x) shows grid pixel (shown.rows[y], shown.columns[x]).
struct PanelScale {
    int width = 0;
    int height = 0;
    GridSelection shown;
};

// The panel keeps the slice's shape in mm (columns·spacingBetweenColumns wide,
// rows·spacingBetweenRows high). Its longer side is the slice's longer side
// counted in pixels of the finer spacing, n, times the least whole k with
// n·k >= kLeastPanelSide, then at most kMostPanelSide; the shorter side is
// that in proportion, rounded, at least 1. Panel column x shows grid column
// floor((x + 0.5)·columns / width), and likewise for rows (nearest neighbour).
PanelScale panelScaleFor(const SlicePlane& grid);

// The colours of the preview's panels.
constexpr Rgb kUncoveredColour = {0, 0, 96};  // where the reference slice does not reach
constexpr Rgb kOverlayColour = {255, 0, 0};   // the output drawn over the reference
// The overlay's opacity at the output's full level: 3/5.
constexpr int kOverlayOpacityNumerator = 3;
constexpr int kOverlayOpacityDenominator = 5;

// The output over a base colour: each channel base + (overlay - base)·a,
// rounded half up (in whole numbers), with a = 3/5 · level / 255 for the
// output's level in its window; an output at level 0 leaves the base as it is.
Rgb overlayColour(Rgb base, std::uint8_t outputLevel);

// A segment over a base colour: as overlayColour at the full level (3/5
// opaque), in the segment's own colour.
Rgb segmentOverlayColour(Rgb base, Rgb segment);

// Draws the pair of panels of one slice, the reference at (left, top) and the
// output over the reference at (left + columnStride, top), one panel pixel
// for each sampled pixel: both slices were sampled at a panel's selection
// (PanelScale::shown). The reference panel is grey windowLevel(referenceWindow,
// value), or kUncoveredColour where the reference does not cover the pixel.
//
// With segmentColours (not null), the output's values are segment numbers
// instead: value n from 1 to segmentColours->size() is drawn over the
// reference in segmentOverlayColour((*segmentColours)[n - 1]); 0 and any
// other value leave the reference as it is.
void drawPanelPair(RgbImage& picture, int left, int columnStride, int top, const SampledSlice& reference,
                   const DisplayWindow& referenceWindow, const SampledSlice& output, const DisplayWindow& outputWindow,
                   const std::vector<Rgb>* segmentColours = nullptr);

}  // namespace slicegraft

#endif
