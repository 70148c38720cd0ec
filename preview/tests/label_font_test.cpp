#include "preview/preview_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace slicegraft {

namespace {

const Rgb kInk = {255, 255, 255};
const Rgb kPaper = {0, 0, 0};

// The font pixels of a drawn glyph read back from the picture at scale.
std::vector<std::uint8_t> readGlyph(const RgbImage& image, int left, int top, int scale)
{
    std::vector<std::uint8_t> rows(kGlyphHeight, 0);
    for (int row = 0; row < kGlyphHeight; ++row)
        for (int column = 0; column < kGlyphWidth; ++column)
            if (image.at(left + column * scale, top + row * scale) == kInk)
                rows[row] |= static_cast<std::uint8_t>(1u << (kGlyphWidth - 1 - column));
    return rows;
}

TEST(LabelFont, HoldsEveryCharacterTheLabelsUse)
{
    const std::string used = "0123456789-+. mreferenceoutput";
    for (char character : used)
        EXPECT_NE(findGlyph(character), nullptr) << "'" << character << "'";
    for (double position : {-12.5, 0.0, 1234.56, -0.004})
        for (char character : slicePositionLabel(position))
            EXPECT_NE(findGlyph(character), nullptr) << "'" << character << "'";
    EXPECT_EQ(findGlyph('X'), nullptr);
}

TEST(LabelFont, DrawsEachGlyphAsItsTableSaysAtScale)
{
    const std::string text = "-10.5 mm";
    const int scale = 2;
    RgbImage image(textWidth(text, scale), kGlyphHeight * scale, kPaper);
    EXPECT_EQ(image.width(), (8 * 6 - 1) * 2);
    drawText(image, 0, 0, text, scale, kInk);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const Glyph* glyph = findGlyph(text[k]);
        ASSERT_NE(glyph, nullptr);
        const int left = static_cast<int>(k) * (kGlyphWidth + kGlyphSpacing) * scale;
        EXPECT_EQ(readGlyph(image, left, 0, scale), std::vector<std::uint8_t>(glyph->rows, glyph->rows + kGlyphHeight))
            << "'" << text[k] << "'";
        // Each font pixel is a full scale × scale square.
        EXPECT_EQ(image.at(left + 1, 1), image.at(left, 0));
    }
}

TEST(LabelFont, AMissingCharacterIsABoxAndDrawingIsClipped)
{
    RgbImage image(kGlyphWidth, kGlyphHeight, kPaper);
    drawText(image, 0, 0, "X", 1, kInk);
    const Glyph& box = missingGlyph();
    EXPECT_EQ(readGlyph(image, 0, 0, 1), std::vector<std::uint8_t>(box.rows, box.rows + kGlyphHeight));

    // Text that runs off every edge paints only what lies inside.
    RgbImage small(4, 4, kPaper);
    drawText(small, -700, -900, "8888888888", 3, kInk);
    drawText(small, 2, 2, "8888888888", 3, kInk);
    drawText(small, 1 << 30, 0, "8", 3, kInk);
    RgbImage expected(4, 4, kPaper);
    // Of the '8' at (2, 2) only its blank first column (x 2..4, y 2..4) and
    // the blank rows below it lie inside; its first ink starts at x 5.
    EXPECT_TRUE(std::equal(small.row(0), small.row(0) + 4 * 4 * RgbImage::kChannels, expected.row(0)));

    // Moved three pixels left, the '8' shows its row 0 (01110) at y 0..2 from
    // x 0 (column 1) and its row 1 (10001) blank at x 0..2 below.
    RgbImage shifted(4, 4, kPaper);
    drawText(shifted, -3, 0, "8", 3, kInk);
    EXPECT_EQ(shifted.at(0, 0), kInk);
    EXPECT_EQ(shifted.at(3, 2), kInk);
    EXPECT_EQ(shifted.at(0, 3), kPaper);
}

}  // namespace

}  // namespace slicegraft
