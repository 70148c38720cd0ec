/*
 * Lays out and draws the whole preview, with its own bitmap font for the text.
 * composePreviewPicture first runs prepareRow on each input row, which checks, samples and windows
 * the two slices, and only then adds up the panel sizes to allocate the picture. A second pass
 * moves down the picture, drawing each label and passing the prepared samples to drawPanelPair.
 * Errors travel up as a PreviewStatus, and writePreviewPicture saves a file only after composing
 * has succeeded.
 */
#include "preview/preview_picture.h"

#include <algorithm>
#include <cstdio>

#include "preview/preview_panel.h"
#include "preview/preview_sampling.h"

namespace slicegraft {

namespace {

constexpr int kLeftmostBit = kGlyphWidth - 1;

// findGlyph scans this table from the front, so the order carries no meaning. A label that gains a
// new character needs an entry here, or drawText shows the box instead.
const Glyph kLabelGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'c', {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E}}, {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}},
    {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}}, {'m', {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11}},
    {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}}, {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}},
    {'p', {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10}}, {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}},
    {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}}, {'u', {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D}},
};

const Glyph kMissingGlyph = {'\0', {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F}};

}  // namespace

const Glyph* findGlyph(char character)
{
    for (const Glyph& glyph : kLabelGlyphs)
        if (glyph.character == character)
            return &glyph;
    return nullptr;
}

const Glyph& missingGlyph()
{
    return kMissingGlyph;
}

int textWidth(const std::string& text, int scale)
{
    // Without this the formula would give a negative width, as it takes off the spacing after a
    // last glyph that does not exist.
    if (text.empty())
        return 0;
    const int count = static_cast<int>(text.size());
    // "output" at scale 2 is (6 · 6 - 1) · 2 = 70 pixels wide.
    return (count * (kGlyphWidth + kGlyphSpacing) - kGlyphSpacing) * scale;
}

void drawText(RgbImage& image, int x, int y, const std::string& text, int scale, Rgb colour)
{
    int left = x;
    for (char character : text) {
        // left only grows, so once it passes the right edge no later character can show.
        if (left >= image.width())
            break;
        const Glyph* found = findGlyph(character);
        const Glyph& glyph = found ? *found : kMissingGlyph;
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int column = 0; column < kGlyphWidth; ++column)
                if (glyph.rows[row] & (1u << (kLeftmostBit - column)))
                    image.fillRectangle(left + column * scale, y + row * scale, scale, scale, colour);
        // Advances by the blank column too, in step with textWidth.
        left += (kGlyphWidth + kGlyphSpacing) * scale;
    }
}

namespace {

constexpr int kPositionDecimals = 2;
constexpr const char* kReferenceTitle = "reference";
constexpr const char* kOutputTitle = "output";

// What one row draws, worked out before the picture's size is known.
struct PreparedRow {
    PanelScale scale;
    SampledSlice reference;
    DisplayWindow referenceWindow;
    SampledSlice output;
    DisplayWindow outputWindow;
    // Points into the PreviewRow it was prepared from, so that row must outlive this one; null
    // selects the ordinary overlay.
    const std::vector<Rgb>* segmentColours = nullptr;
    std::string label;
};

// The output is checked before its plane sets the scale. Both slices are then sampled with the
// same selection, which is what makes the two panels agree pixel for pixel. The first failure
// returns at once and leaves prepared partly filled.
PreviewStatus prepareRow(const PreviewRow& row, PreparedRow& prepared)
{
    PreviewStatus status = checkSliceImage(row.output, "the output slice");
    if (!status.ok())
        return status;
    prepared.scale = panelScaleFor(row.output.plane);
    status = storedValuesOf(row.output, prepared.scale.shown, prepared.output);
    if (!status.ok())
        return status;
    status = sampleOntoGrid(row.reference, row.output.plane, prepared.scale.shown, prepared.reference);
    if (!status.ok())
        return status;
    // The fallback window is taken from the sampled values, so it has to come after
    // sampleOntoGrid.
    prepared.referenceWindow = row.referenceWindow ? *row.referenceWindow : windowOfValues(prepared.reference);
    prepared.outputWindow = windowOfValues(prepared.output);
    if (!row.segmentColours.empty())
        prepared.segmentColours = &row.segmentColours;
    prepared.label = slicePositionLabel(positionAlongNormal(row.output.plane));
    return PreviewStatus::done();
}

void drawLabel(RgbImage& picture, int left, int top, const std::string& text)
{
    drawText(picture, left, top + kLabelPadding, text, kLabelScale, kLabelColour);
}

}  // namespace

std::vector<std::int32_t> previewSliceIndices(std::int32_t sliceCount)
{
    std::vector<std::int32_t> indices;
    if (sliceCount <= 0)
        return indices;
    // 10 slices give 0, 4 and 9. With 2 the candidates are 0, 0 and 1, and with 1 they are all 0;
    // the search drops the repeats.
    for (std::int32_t index : {0, (sliceCount - 1) / 2, sliceCount - 1})
        if (std::find(indices.begin(), indices.end(), index) == indices.end())
            indices.push_back(index);
    return indices;
}

std::string slicePositionLabel(double millimetres)
{
    // The first call only measures. The buffer has one extra character for the terminator that the
    // second call writes, and pop_back removes it. A negative result, meaning failure, counts as
    // length 0.
    const int length = std::snprintf(nullptr, 0, "%.*f", kPositionDecimals, millimetres);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%.*f", kPositionDecimals, millimetres);
    text.pop_back();
    const std::size_t point = text.find('.');
    // point + 2 protects the first decimal: "3.00" becomes "3.0" and "12.50" becomes "12.5".
    if (point != std::string::npos)
        while (text.size() > point + 2 && text.back() == '0')
            text.pop_back();
    // -0.004 prints as "-0.00" and is trimmed to "-0.0"; with no digit other than 0 left, the sign
    // goes too.
    if (text.find_first_not_of("-0.") == std::string::npos && !text.empty() && text[0] == '-')
        text.erase(0, 1);
    return text + " mm";
}

PreviewStatus composePreviewPicture(const std::vector<PreviewRow>& rows, RgbImage& picture)
{
    // Emptied before anything can fail, so each early return leaves an empty picture.
    picture.reset(0, 0, kPictureBackground);
    if (rows.empty())
        return PreviewStatus::failed(PreviewFailure::Inconsistent, "the preview has no slices to show");
    std::vector<PreparedRow> prepared(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        PreviewStatus status = prepareRow(rows[k], prepared[k]);
        if (!status.ok())
            return status;
    }

    // All rows share one column width, at least that of the title, so the output panels line up
    // even when panel widths differ.
    int panelColumnWidth = textWidth(kReferenceTitle, kLabelScale);
    int height = kPictureMargin + kLabelStripHeight + kPictureMargin;
    for (const PreparedRow& row : prepared) {
        panelColumnWidth = std::max(panelColumnWidth, row.scale.width);  // a longer label is clipped
        height += kLabelStripHeight + row.scale.height;
    }
    // Gaps lie only between rows. One row with a 256 by 256 panel gives a picture 536 wide and 8 +
    // 20 + 8 + 20 + 256 = 312 high.
    height += kRowGap * static_cast<int>(prepared.size() - 1);
    const int columnStride = panelColumnWidth + kPanelGap;
    const int width = kPictureMargin + 2 * panelColumnWidth + kPanelGap + kPictureMargin;
    picture.reset(width, height, kPictureBackground);

    drawLabel(picture, kPictureMargin, kPictureMargin, kReferenceTitle);
    drawLabel(picture, kPictureMargin + columnStride, kPictureMargin, kOutputTitle);
    // From here top must advance by the same amounts that were summed into height, or the last
    // panel would be clipped.
    int top = kPictureMargin + kLabelStripHeight;
    for (const PreparedRow& row : prepared) {
        drawLabel(picture, kPictureMargin, top, row.label);
        top += kLabelStripHeight;
        drawPanelPair(picture, kPictureMargin, columnStride, top, row.reference, row.referenceWindow, row.output,
                      row.outputWindow, row.segmentColours);
        top += row.scale.height + kRowGap;
    }
    return PreviewStatus::done();
}

PreviewStatus writePreviewPicture(const std::string& path, const std::vector<PreviewRow>& rows)
{
    RgbImage picture;
    PreviewStatus status = composePreviewPicture(rows, picture);
    if (!status.ok())
        return status;
    return writePngFile(path, picture);
}

}  // namespace slicegraft
