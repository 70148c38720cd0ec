/*
 * Builds a small reference series and a small output series in memory and pairs them into the rows
 * a preview picture is composed from. The slices start flat and then receive single marker pixels,
 * so expected colours can be worked out by hand. The pairing goes through the preview's own
 * sampling functions, so a change in how they choose slices reaches the tests that use these rows.
 */
#include "preview/tests/preview_marker_case.h"

#include <cstddef>
#include <cstdint>

#include "preview/preview_sampling.h"

namespace slicegraft {

namespace {

constexpr int kReferenceSlices = 10;
constexpr int kOutputSlices = 5;
constexpr std::uint16_t kReferenceBackground = 100;
constexpr std::uint16_t kReferenceMarker = 1100;
constexpr std::uint16_t kOutputMarker = 2048;

SlicePlane axialPlane(std::uint16_t rows, std::uint16_t columns, double spacing, Vector3 position)
{
    SlicePlane plane;
    plane.rows = rows;
    plane.columns = columns;
    plane.position = position;
    plane.rowDirection = {1.0, 0.0, 0.0};
    plane.columnDirection = {0.0, 1.0, 0.0};
    plane.spacingBetweenRows = spacing;
    plane.spacingBetweenColumns = spacing;
    return plane;
}

PreviewSliceImage filledSlice(const SlicePlane& plane, std::uint16_t value)
{
    PreviewSliceImage image;
    image.plane = plane;
    image.words.assign(static_cast<std::size_t>(plane.rows) * plane.columns, value);
    return image;
}

// Words run row by row: (5, 9) in 20 columns is word 5 · 20 + 9 = 109. Row and column must lie
// inside the plane.
void mark(PreviewSliceImage& image, int row, int column, std::uint16_t value)
{
    image.words[static_cast<std::size_t>(row) * image.plane.columns + column] = value;
}

}  // namespace

std::vector<PreviewRow> markerCaseRows()
{
    std::vector<PreviewSliceImage> reference;
    std::vector<SlicePlane> referencePlanes;
    for (int k = 0; k < kReferenceSlices; ++k) {
        reference.push_back(filledSlice(axialPlane(30, 40, 1.0, {-20.0, -15.0, 2.0 * k}), kReferenceBackground));
        // Kept in step with the slices, so an index found among the planes also picks the slice.
        referencePlanes.push_back(reference.back().plane);
    }
    mark(reference[5], 12, 25, kReferenceMarker);
    mark(reference[9], 22, 37, kReferenceMarker);

    std::vector<PreviewSliceImage> output;
    for (int b = 0; b < kOutputSlices; ++b)
        output.push_back(filledSlice(axialPlane(12, 20, 2.0, {-13.0, -13.0, 0.5 + 4.75 * b}), 0));
    mark(output[2], 5, 9, kOutputMarker);
    mark(output[0], 2, 3, kOutputMarker);

    std::vector<PreviewRow> rows;
    for (std::int32_t b : previewSliceIndices(kOutputSlices)) {
        std::size_t nearest = 0;
        // No rows at all makes composePreviewPicture refuse, so a failed search cannot pass for a
        // picture.
        if (!nearestReferenceSlice(referencePlanes, output[b].plane, nearest).ok())
            return {};
        PreviewRow row;
        row.output = output[b];
        row.reference = reference[nearest];
        rows.push_back(row);
    }
    return rows;
}

}  // namespace slicegraft
