#include "preview/preview_picture.h"

#include <algorithm>
#include <cstdio>

#include "preview/label_font.h"
#include "preview/png_file.h"
#include "preview/preview_panel.h"
#include "preview/preview_sampling.h"

namespace slicegraft {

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
    const std::vector<Rgb>* segmentColours = nullptr;
    std::string label;
};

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
    for (std::int32_t index : {0, (sliceCount - 1) / 2, sliceCount - 1})
        if (std::find(indices.begin(), indices.end(), index) == indices.end())
            indices.push_back(index);
    return indices;
}

std::string slicePositionLabel(double millimetres)
{
    const int length = std::snprintf(nullptr, 0, "%.*f", kPositionDecimals, millimetres);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%.*f", kPositionDecimals, millimetres);
    text.pop_back();
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        while (text.size() > point + 2 && text.back() == '0')
            text.pop_back();
    if (text.find_first_not_of("-0.") == std::string::npos && !text.empty() && text[0] == '-')
        text.erase(0, 1);
    return text + " mm";
}

PreviewStatus composePreviewPicture(const std::vector<PreviewRow>& rows, RgbImage& picture)
{
    picture.reset(0, 0, kPictureBackground);
    if (rows.empty())
        return PreviewStatus::failed(PreviewFailure::Inconsistent, "the preview has no slices to show");
    std::vector<PreparedRow> prepared(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        PreviewStatus status = prepareRow(rows[k], prepared[k]);
        if (!status.ok())
            return status;
    }

    int panelColumnWidth = textWidth(kReferenceTitle, kLabelScale);
    int height = kPictureMargin + kLabelStripHeight + kPictureMargin;
    for (const PreparedRow& row : prepared) {
        panelColumnWidth = std::max(panelColumnWidth, row.scale.width);  // a longer label is clipped
        height += kLabelStripHeight + row.scale.height;
    }
    height += kRowGap * static_cast<int>(prepared.size() - 1);
    const int columnStride = panelColumnWidth + kPanelGap;
    const int width = kPictureMargin + 2 * panelColumnWidth + kPanelGap + kPictureMargin;
    picture.reset(width, height, kPictureBackground);

    drawLabel(picture, kPictureMargin, kPictureMargin, kReferenceTitle);
    drawLabel(picture, kPictureMargin + columnStride, kPictureMargin, kOutputTitle);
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
