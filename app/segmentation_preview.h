#ifndef SLICEGRAFT_APP_SEGMENTATION_PREVIEW_H
#define SLICEGRAFT_APP_SEGMENTATION_PREVIEW_H

#include <string>
#include <vector>

#include "preview/preview_rgb_image.h"
#include "preview/preview_status.h"
#include "reference/reference_series.h"
#include "segmentation/frame_planes.h"
#include "segmentation/segment_list.h"
#include "volume/slice_source.h"

namespace slicegraft {

// The colours of segments without one in the label table: segment n takes
// kSegmentPalette[(n - 1) % kSegmentPaletteSize].
constexpr int kSegmentPaletteSize = 8;
constexpr Rgb kSegmentPalette[kSegmentPaletteSize] = {
    {230, 25, 75},  {60, 180, 75},  {255, 225, 25}, {0, 130, 200},
    {245, 130, 48}, {145, 30, 180}, {70, 240, 240}, {240, 50, 230},
};

// The colour the preview draws each segment in, in segment order: the label
// table's, or the palette's.
std::vector<Rgb> segmentColoursOf(const std::vector<SegmentEntry>& segments);

// --preview with --segmentation, once the object is written: the first,
// middle and last plane of the frames, each labelled voxel of the placed
// labels (slice s on plane s) drawn in its segment's colour over the
// reference slice nearest to the plane (previewRowsOf, writePreviewPicture).
PreviewStatus writeSegmentationPreview(const std::string& path, SliceSource& labels, const FramePlanes& planes,
                                       const std::vector<SegmentEntry>& segments, const ReferenceSeries& series);

}  // namespace slicegraft

#endif
