/*
 * Checks how a panel is sized, which grid pixel each panel pixel shows, and how the output is
 * coloured over the reference. The sizing tests feed bare planes to panelScaleFor and read back
 * the size and the row and column maps. The colour tests call the two blending functions directly,
 * and the last test draws a pair of panels into a tiny picture to see segment colours chosen by
 * number.
 */
#include "preview/preview_panel.h"

#include <gtest/gtest.h>

namespace slicegraft {

namespace {

// Lengths are in millimetres, the spacing between rows first. The position stays as constructed,
// since these tests look at size and sampling only.
SlicePlane grid(std::uint16_t rows, std::uint16_t columns, double spacingBetweenRows, double spacingBetweenColumns)
{
    SlicePlane p;
    p.rows = rows;
    p.columns = columns;
    p.rowDirection = {1.0, 0.0, 0.0};
    p.columnDirection = {0.0, 1.0, 0.0};
    p.spacingBetweenRows = spacingBetweenRows;
    p.spacingBetweenColumns = spacingBetweenColumns;
    return p;
}

TEST(PreviewPanel, SizeKeepsTheShapeInMillimetresWithinTheBounds)
{
    struct Case {
        std::uint16_t rows, columns;
        double rowSpacing, columnSpacing;
        int width, height;
    };
    // The longer side decides. Below 256 it is multiplied by the smallest whole number that
    // reaches 256: 20 columns take 13, as 12 would give only 240. Above 512 it is shrunk to 512,
    // and in between it is kept.
    const Case cases[] = {
        {64, 64, 1.0, 1.0, 256, 256},    // 64 × 4
        {12, 20, 2.0, 2.0, 260, 156},    // 20 × 13 = 260; 12 × 13
        {200, 300, 1.0, 1.0, 300, 200},  // already within the bounds
        {150, 200, 0.5, 0.5, 400, 300},  // 200 × 2
        {512, 512, 0.7, 0.7, 512, 512},
        {1024, 768, 1.0, 1.0, 384, 512},  // shrunk: 768 · 512 / 1024
        {10, 1000, 1.0, 1.0, 512, 5},     // 10 · 512 / 1000 = 5.12
        {65535, 1, 1.0, 1.0, 1, 512},     // the shorter side at least 1
        {1, 1, 3.0, 3.0, 256, 256},       // 1 × 256
        // 40 rows at 2 mm (80 mm) by 100 columns at 0.5 mm (50 mm): 80 / 0.5 = 160
        // pixels of the finer spacing, × 2 = 320 for 80 mm; 50 mm -> 200.
        {40, 100, 2.0, 0.5, 200, 320},
    };
    for (const Case& c : cases) {
        const PanelScale scale = panelScaleFor(grid(c.rows, c.columns, c.rowSpacing, c.columnSpacing));
        EXPECT_EQ(scale.width, c.width) << c.rows << "x" << c.columns;
        EXPECT_EQ(scale.height, c.height) << c.rows << "x" << c.columns;
        // The maps hold one entry per panel pixel, so their lengths must equal the panel's size.
        EXPECT_EQ(scale.shown.columns.size(), static_cast<std::size_t>(c.width));
        EXPECT_EQ(scale.shown.rows.size(), static_cast<std::size_t>(c.height));
    }
}

TEST(PreviewPanel, EachPanelPixelShowsTheNearestGridPixel)
{
    // 20 columns over 260 panel pixels: 13 each, column c at 13c..13c+12.
    const PanelScale enlarged = panelScaleFor(grid(12, 20, 2.0, 2.0));
    EXPECT_EQ(enlarged.shown.columns[0], 0);
    EXPECT_EQ(enlarged.shown.columns[12], 0);
    EXPECT_EQ(enlarged.shown.columns[13], 1);
    // 116 = 13 · 8 + 12 is the last pixel of column 8, and 117 = 13 · 9 the first of column 9; an
    // error of one in the mapping shows at this edge.
    EXPECT_EQ(enlarged.shown.columns[116], 8);
    EXPECT_EQ(enlarged.shown.columns[117], 9);
    EXPECT_EQ(enlarged.shown.columns[259], 19);
    EXPECT_EQ(enlarged.shown.rows[155], 11);

    // 1024 rows over 512: row y shows grid row floor((y + 0.5) · 2) = 2y + 1.
    const PanelScale shrunk = panelScaleFor(grid(1024, 768, 1.0, 1.0));
    EXPECT_EQ(shrunk.shown.rows[0], 1);
    // The last panel row gives 2 · 511 + 1 = 1023, the last grid row, so the map ends inside the
    // grid.
    EXPECT_EQ(shrunk.shown.rows[511], 1023);
    EXPECT_EQ(shrunk.shown.columns[383], 767);
}

TEST(PreviewPanel, OverlayBlendsTheOutputColourByItsLevel)
{
    struct Case {
        Rgb base;
        int level;
        Rgb expected;
    };
    // Results are rounded to the nearest whole number: in the last case 216.56 becomes 217 and
    // 139.76 becomes 140, where cutting off the fraction would give 216 and 139.
    const Case cases[] = {
        {{255, 255, 255}, 255, {255, 102, 102}},  // 255 + (0 - 255) · 0.6 = 102
        {{0, 0, 0}, 255, {153, 0, 0}},            // 255 · 0.6 = 153
        {{100, 100, 100}, 0, {100, 100, 100}},    // level 0 leaves the base
        {{0, 0, 96}, 255, {153, 0, 38}},          // 96 - 57.6 = 38.4
        {{200, 200, 200}, 128, {217, 140, 140}},  // a = 0.6 · 128 / 255 = 0.30118: 200 + 55a, 200 - 200a
    };
    for (const Case& c : cases) {
        // The level is held as an int so that a failure message prints it as a number; a
        // std::uint8_t would be streamed as a character.
        const Rgb blended = overlayColour(c.base, static_cast<std::uint8_t>(c.level));
        EXPECT_EQ(blended.red, c.expected.red) << c.level;
        EXPECT_EQ(blended.green, c.expected.green) << c.level;
        EXPECT_EQ(blended.blue, c.expected.blue) << c.level;
    }
}

TEST(PreviewPanel, SegmentsBlendTheirOwnColourThreeFifthsOpaque)
{
    struct Case {
        Rgb base;
        Rgb segment;
        Rgb expected;
    };
    const Case cases[] = {
        {{100, 100, 100}, {0, 255, 0}, {40, 193, 40}},        // 100 - 60 = 40, 100 + 155 · 0.6 = 193
        {{0, 0, 96}, {255, 225, 25}, {153, 135, 53}},         // 225 · 0.6 = 135; 96 - 71 · 0.6 = 53.4
        {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}},  // its own colour leaves the base
    };
    for (const Case& c : cases) {
        // There is no level here: a segment is blended at the same 0.6 that overlayColour reaches
        // at level 255.
        const Rgb blended = segmentOverlayColour(c.base, c.segment);
        EXPECT_EQ(blended.red, c.expected.red);
        EXPECT_EQ(blended.green, c.expected.green);
        EXPECT_EQ(blended.blue, c.expected.blue);
    }
}

TEST(PreviewPanel, SegmentNumbersDrawInTheirColoursAndZeroLeavesTheReference)
{
    // One row of four pixels: segment 0, 1, 2 and a number beyond the colours.
    SampledSlice reference;
    reference.rows = 1;
    reference.columns = 4;
    reference.values = {0, 0, 0, 0};
    reference.covered = {1, 1, 1, 1};
    // The copy takes over the size and the coverage, so both slices describe the same four covered
    // pixels and differ only in their values.
    SampledSlice output = reference;
    output.values = {0, 1, 2, 3};
    const std::vector<Rgb> colours = {{255, 0, 0}, {0, 0, 255}};
    RgbImage picture(8, 1, Rgb{});
    // A reference value of 0 sits at the lower end and is drawn black. Segment 2 lies above the
    // upper end and still gets its own colour, because the number picks the colour, not the
    // window.
    const DisplayWindow window{0.0, 1.0};
    // The reference panel starts at x 0 and the output panel at x 4, so output pixel i is read at
    // x 4 + i. Segment n takes colours[n - 1]: 1 is red, 2 is blue, and 3 has no entry and leaves
    // the black reference.
    drawPanelPair(picture, 0, 4, 0, reference, window, output, window, &colours);
    const Rgb black{0, 0, 0};
    EXPECT_EQ(picture.at(4, 0), black);
    EXPECT_EQ(picture.at(5, 0), (Rgb{153, 0, 0}));
    EXPECT_EQ(picture.at(6, 0), (Rgb{0, 0, 153}));
    EXPECT_EQ(picture.at(7, 0), black);
}

}  // namespace

}  // namespace slicegraft
