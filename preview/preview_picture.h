#ifndef SLICEGRAFT_PREVIEW_PREVIEW_PICTURE_H
#define SLICEGRAFT_PREVIEW_PREVIEW_PICTURE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "preview/png_image.h"
#include "preview/preview_slice.h"
#include "preview/preview_status.h"
#include "preview/preview_window.h"

namespace slicegraft {

// The preview picture: for a few output slices, the reference slice at the
// same position and the output drawn over it, side by side, so that a flipped
// or shifted volume shows before the series goes anywhere.
//
// Layout, top to bottom: the titles "reference" and "output" over the two
// columns of panels, then one row per slice: its label (the slice's position
// along its normal, "-12.5 mm") and below it the reference panel on the left
// and the output panel on the right. Each panel is the output slice's pixel
// grid scaled as panelScaleFor says; the reference is sampled onto that grid
// (sampleOntoGrid, at the grid pixels the panel shows), so both panels show
// the same place pixel for pixel.
//
// Windowing: the reference panel shows its sampled values from their own
// minimum to maximum (black to white), or the row's referenceWindow when
// given; the output panel shows the reference panel with the output slice
// over it in kOverlayColour, its opacity growing with the output value from
// the output slice's own minimum (not drawn) to its maximum (3/5 opaque).
// Minimum and maximum are taken over the pixels the panel shows.
// A slice of one value throughout has no overlay.

// The labels' tiny bitmap font: 5 × 7 glyphs for the characters the labels
// use (digits, sign, point, space, "mm" and the panel titles).
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphSpacing = 1;  // blank columns between two glyphs

struct Glyph {
    char character;
    // One byte a row, top row first; bit 4 is the leftmost column.
    std::uint8_t rows[kGlyphHeight];
};

// The glyph of character, or null when the font has none.
const Glyph* findGlyph(char character);

// The hollow box drawn for a character the font lacks.
const Glyph& missingGlyph();

// Width in pixels of text drawn at scale (no spacing after the last glyph).
int textWidth(const std::string& text, int scale);

// Draws text with its top left corner at (x, y), each font pixel a scale ×
// scale square of colour; what falls outside the image is clipped.
void drawText(RgbImage& image, int x, int y, const std::string& text, int scale, Rgb colour);

// One row of the picture: an output slice and the reference slice chosen for
// it (nearestReferenceSlice).
struct PreviewRow {
    PreviewSliceImage output;
    PreviewSliceImage reference;
    std::optional<DisplayWindow> referenceWindow;  // in stored values of the reference
    // Not empty: the output's words are segment numbers (0 none), segment n
    // drawn in segmentColours[n - 1] over the reference (drawPanelPair).
    std::vector<Rgb> segmentColours;
};

// Layout in picture pixels.
constexpr int kPictureMargin = 8;  // around everything
constexpr int kPanelGap = 8;       // between the two panels of a row
constexpr int kRowGap = 8;         // between two rows
constexpr int kLabelScale = 2;     // font pixels are this many picture pixels wide
constexpr int kLabelPadding = 3;   // above and below a line of text
constexpr int kLabelStripHeight = kGlyphHeight * kLabelScale + 2 * kLabelPadding;  // a line of text
constexpr Rgb kPictureBackground = {32, 32, 32};
constexpr Rgb kLabelColour = {255, 255, 255};

// The slices a preview shows of sliceCount: the first, the middle
// ((sliceCount - 1) / 2) and the last, each once, in that order.
std::vector<std::int32_t> previewSliceIndices(std::int32_t sliceCount);

// "<position> mm" with two decimals, trailing zeros dropped down to one
// ("-12.5 mm", "3.0 mm", "0.63 mm"); a position that rounds to zero reads "0.0 mm".
std::string slicePositionLabel(double millimetres);

// Draws the picture of rows (at least one). Fails, with the reason, when a
// slice is refused (checkSliceImage), leaving picture empty.
PreviewStatus composePreviewPicture(const std::vector<PreviewRow>& rows, RgbImage& picture);

// composePreviewPicture, then writePngFile to path.
PreviewStatus writePreviewPicture(const std::string& path, const std::vector<PreviewRow>& rows);

}  // namespace slicegraft

#endif
