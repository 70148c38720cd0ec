/*
 * Draws a written segmentation over its reference as one picture. writeSegmentationPreview maps
 * labels to segment numbers, reads the chosen slices through segmentWordsOf, pairs them with
 * reference slices in previewRowsOf and gives each row the segment colours before the picture is
 * written. Slice s of the labels must lie on plane s of the frames, since one index serves both.
 * The first step that fails ends the run with its status, before any picture is written.
 */
#include "app/segmentation_preview.h"

#include <cstddef>
#include <cstdint>
#include <map>

#include "preview/preview_picture.h"
#include "preview/preview_recorder.h"
#include "preview/preview_rows.h"

namespace slicegraft {

namespace {

// Where plane s of planes lies, as the preview reads a slice's attributes.
SlicePlane slicePlaneOf(const FramePlanes& planes, std::int32_t s)
{
    SlicePlane plane;
    plane.rows = static_cast<std::uint16_t>(planes.rows);
    plane.columns = static_cast<std::uint16_t>(planes.columns);
    plane.position = planes.positions[static_cast<std::size_t>(s)];
    plane.rowDirection = planes.rowCosines;
    plane.columnDirection = planes.columnCosines;
    // Pixel spacing follows DICOM's order, between rows first, then between columns; swapped,
    // non-square pixels would be drawn out of proportion.
    plane.spacingBetweenRows = planes.pixelSpacing[0];
    plane.spacingBetweenColumns = planes.pixelSpacing[1];
    return plane;
}

// Slice s of the labels as segment numbers, 0 where no segment's label is.
PreviewStatus segmentWordsOf(SliceSource& labels, std::int32_t s, const std::map<float, std::uint16_t>& numberOf,
                             std::vector<std::uint16_t>& words)
{
    const VolumeGrid& grid = labels.grid();
    // The cast comes first so that the product is formed in size_t, not in the narrower type of
    // the dimensions.
    const std::size_t count = static_cast<std::size_t>(grid.dims[0]) * grid.dims[1];
    std::vector<float> voxels(count);
    const VolumeStatus read = labels.readSlice(s, voxels.data(), voxels.size());
    if (!read)
        return PreviewStatus::failed(PreviewFailure::SliceNotWritten, read.reason());
    words.assign(count, 0);
    for (std::size_t k = 0; k < count; ++k)
        if (const auto found = numberOf.find(voxels[k]); found != numberOf.end())
            words[k] = found->second;
    return PreviewStatus::done();
}

}  // namespace

std::vector<Rgb> segmentColoursOf(const std::vector<SegmentEntry>& segments)
{
    std::vector<Rgb> colours;
    // Numbers count from 1: without a colour of its own, segment 9 takes entry (9 - 1) % 8 = 0,
    // the same as segment 1.
    for (const SegmentEntry& segment : segments)
        colours.push_back(segment.hasColour ? Rgb{segment.rgb[0], segment.rgb[1], segment.rgb[2]}
                                            : kSegmentPalette[(segment.number - 1) % kSegmentPaletteSize]);
    return colours;
}

PreviewStatus writeSegmentationPreview(const std::string& path, SliceSource& labels, const FramePlanes& planes,
                                       const std::vector<SegmentEntry>& segments, const ReferenceSeries& series)
{
    // The labels as the label source delivers them (single precision).
    std::map<float, std::uint16_t> numberOf;
    // Keys are narrowed to float because segmentWordsOf looks up float voxels by exact value.
    for (const SegmentEntry& segment : segments)
        numberOf[static_cast<float>(segment.label)] = segment.number;
    std::vector<RecordedSlice> slices;
    for (const std::int32_t s : previewSliceIndices(static_cast<std::int32_t>(planes.positions.size()))) {
        RecordedSlice slice;
        slice.index = s;
        slice.written = true;
        slice.image.plane = slicePlaneOf(planes, s);
        if (PreviewStatus read = segmentWordsOf(labels, s, numberOf, slice.image.words); !read)
            return read;
        slices.push_back(std::move(slice));
    }
    std::vector<PreviewRow> rows;
    if (PreviewStatus found = previewRowsOf(slices, series, rows); !found)
        return found;
    const std::vector<Rgb> colours = segmentColoursOf(segments);
    for (PreviewRow& row : rows)
        row.segmentColours = colours;
    return writePreviewPicture(path, rows);
}

}  // namespace slicegraft
