#ifndef SLICEGRAFT_PREVIEW_LABEL_FONT_H
#define SLICEGRAFT_PREVIEW_LABEL_FONT_H

#include <cstdint>
#include <string>

#include "preview/preview_rgb_image.h"

namespace slicegraft {

// The preview's tiny bitmap font: 5 × 7 glyphs for the characters its labels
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

}  // namespace slicegraft

#endif
