#ifndef SLICEGRAFT_APP_SEGMENTATION_RUN_H
#define SLICEGRAFT_APP_SEGMENTATION_RUN_H

#include <string>
#include <vector>

#include "app/placement_choice.h"
#include "common/conversion_settings.h"
#include "reference/reference_series.h"
#include "segmentation/segmentation_status.h"
#include "volume/slice_source.h"

namespace slicegraft {

// --segmentation once the source is open, the reference series loaded and
// ordered and the placement chosen: the label table read, the volume's labels
// found, the volume placed on the frames' planes as the placement rules say,
// and the Segmentation object written into the output folder.
//
// The planes: with header placement, the reference's files where the volume
// lies on the reference's grid (the header's grid match) or is resampled
// onto it by world position (-r, nearest neighbour), else the volume's own
// slices; with centred placement, the reference's files for a volume of the
// reference's columns, rows and file count (after -r's resample to them, by
// nearest index), and a refusal (Unplaced) otherwise.
//
// notes gets the information lines to print, in order, whether or not the
// run fails; the failure's reason is the error line.
SegmentationStatus runSegmentation(const ConversionSettings& settings, const PlacementChoice& choice,
                                   const ReferenceSeries& series, SliceSource& source, std::vector<std::string>& notes);

// The defaults of the content identification.
constexpr const char* kDefaultContentLabel = "SEGMENTATION";
constexpr const char* kDefaultContentCreator = "slicegraft";

}  // namespace slicegraft

#endif
