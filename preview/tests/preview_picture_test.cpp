#include "preview/preview_picture.h"

#include <gtest/gtest.h>

#include "preview/preview_panel.h"
#include "preview/tests/preview_marker_case.h"

namespace slicegraft {

namespace {

const Rgb kWhite = {255, 255, 255};
const Rgb kBlack = {0, 0, 0};

TEST(PreviewPicture, ShowsTheFirstTheMiddleAndTheLastSliceOnce)
{
    const std::pair<std::int32_t, std::vector<std::int32_t>> cases[] = {
        {0, {}}, {-3, {}}, {1, {0}}, {2, {0, 1}}, {3, {0, 1, 2}}, {4, {0, 1, 3}}, {5, {0, 2, 4}}, {300, {0, 149, 299}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewSliceIndices(c.first), c.second) << c.first;
}

TEST(PreviewPicture, LabelsGiveThePositionInMillimetres)
{
    const std::pair<double, const char*> cases[] = {
        {-12.5, "-12.5 mm"}, {3.0, "3.0 mm"}, {0.63, "0.63 mm"}, {100.0, "100.0 mm"}, {-7.25, "-7.25 mm"},
        {12.001, "12.0 mm"}, {0.0, "0.0 mm"}, {-0.0, "0.0 mm"},  {-0.004, "0.0 mm"},  {-0.006, "-0.01 mm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slicePositionLabel(c.first), c.second) << c.first;
}

// The marker case (preview_marker_case.h): 20 × 12 pixels at 2 mm make
// panels of 260 × 156, each grid pixel a 13 × 13 square. The picture is
// 8 + 260 + 8 + 260 + 8 = 544 wide and 8 + 20 + 3·(20 + 156) + 2·8 + 8 =
// 580 high; the reference panels start at x 8, the output panels at x 276,
// the rows' panels at y 48, 232 and 416.
constexpr int kReferenceLeft = 8;
constexpr int kOutputLeft = 276;
constexpr int kRowTop[] = {48, 232, 416};

// The centre of grid pixel (row, column) in a panel.
int centreOf(int index)
{
    return 13 * index + 6;
}

TEST(PreviewPicture, MarkerCaseShowsBothMarkersWhereTheyLie)
{
    RgbImage picture;
    ASSERT_TRUE(composePreviewPicture(markerCaseRows(), picture).ok());
    EXPECT_EQ(picture.width(), 544);
    EXPECT_EQ(picture.height(), 580);

    // Middle row: the reference's marker (its window 100..1100: white) and the
    // output's at the same grid pixel (5, 9), drawn over it at full level.
    const int y = kRowTop[1] + centreOf(5);
    EXPECT_EQ(picture.at(kReferenceLeft + centreOf(9), y), kWhite);
    EXPECT_EQ(picture.at(kOutputLeft + centreOf(9), y), (Rgb{255, 102, 102}));
    // Beside it the reference's 100 is black and the output's 0 adds nothing.
    EXPECT_EQ(picture.at(kReferenceLeft + centreOf(8), y), kBlack);
    EXPECT_EQ(picture.at(kOutputLeft + centreOf(8), y), kBlack);
    // The marker's square ends where grid pixel 9 ends.
    EXPECT_EQ(picture.at(kReferenceLeft + 13 * 9 + 12, y), kWhite);
    EXPECT_EQ(picture.at(kReferenceLeft + 13 * 10, y), kBlack);
    // Output columns 17 to 19 lie beyond the reference.
    EXPECT_EQ(picture.at(kReferenceLeft + centreOf(18), y), kUncoveredColour);
    EXPECT_EQ(picture.at(kOutputLeft + centreOf(18), y), kUncoveredColour);

    // First row: the output's own marker at (2, 3) over a flat reference (black).
    EXPECT_EQ(picture.at(kOutputLeft + centreOf(3), kRowTop[0] + centreOf(2)), (Rgb{153, 0, 0}));
    EXPECT_EQ(picture.at(kReferenceLeft + centreOf(3), kRowTop[0] + centreOf(2)), kBlack);
    // Last row: the reference's second marker at output pixel (10, 15), no overlay.
    EXPECT_EQ(picture.at(kReferenceLeft + centreOf(15), kRowTop[2] + centreOf(10)), kWhite);
    EXPECT_EQ(picture.at(kOutputLeft + centreOf(15), kRowTop[2] + centreOf(10)), kWhite);
}

TEST(PreviewPicture, EachRowIsLabelledAboveItsPanels)
{
    RgbImage picture;
    ASSERT_TRUE(composePreviewPicture(markerCaseRows(), picture).ok());
    // The middle row's label "10.0 mm" starts at (8, 212 + 3): the '1' has
    // its top ink in column 2, the font pixel at x 8 + 4.
    const int labelTop = kRowTop[1] - kLabelStripHeight + kLabelPadding;
    EXPECT_EQ(picture.at(kReferenceLeft + 2 * kLabelScale, labelTop), kLabelColour);
    EXPECT_EQ(picture.at(kReferenceLeft, labelTop), kPictureBackground);
    RgbImage expected(textWidth("10.0 mm", kLabelScale), kGlyphHeight * kLabelScale, kPictureBackground);
    drawText(expected, 0, 0, "10.0 mm", kLabelScale, kLabelColour);
    for (int dy = 0; dy < expected.height(); ++dy)
        for (int dx = 0; dx < expected.width(); ++dx)
            ASSERT_EQ(picture.at(kReferenceLeft + dx, labelTop + dy), expected.at(dx, dy)) << dx << "," << dy;
}

TEST(PreviewPicture, TheReferenceWindowIsUsedWhenGiven)
{
    std::vector<PreviewRow> rows = markerCaseRows();
    rows[1].referenceWindow = DisplayWindow{0.0, 2200.0};  // 100 -> 12, 1100 -> 128
    RgbImage picture;
    ASSERT_TRUE(composePreviewPicture(rows, picture).ok());
    const int y = kRowTop[1] + centreOf(5);
    EXPECT_EQ(picture.at(kReferenceLeft + centreOf(9), y), (Rgb{128, 128, 128}));
    EXPECT_EQ(picture.at(kReferenceLeft + centreOf(8), y), (Rgb{12, 12, 12}));
}

TEST(PreviewPicture, RefusedRowsLeaveNoPicture)
{
    RgbImage picture;
    const PreviewStatus empty = composePreviewPicture({}, picture);
    EXPECT_EQ(empty.kind(), PreviewFailure::Inconsistent);
    EXPECT_EQ(empty.reason(), "the preview has no slices to show");

    std::vector<PreviewRow> rows = markerCaseRows();
    rows[2].output.words.pop_back();
    const PreviewStatus short_ = composePreviewPicture(rows, picture);
    EXPECT_EQ(short_.kind(), PreviewFailure::Inconsistent);
    EXPECT_EQ(short_.reason(), "the output slice holds 239 words for 240 pixels");
    EXPECT_EQ(picture.width(), 0);

    rows = markerCaseRows();
    rows[0].reference.plane.spacingBetweenRows = 0.0;
    const PreviewStatus unusable = composePreviewPicture(rows, picture);
    EXPECT_EQ(unusable.kind(), PreviewFailure::UnusablePlane);
    EXPECT_EQ(unusable.reason(), "the reference slice has no positive pixel spacing");
}

}  // namespace

}  // namespace slicegraft
