#ifndef SLICEGRAFT_APP_SEGMENTATION_RUN_H
#define SLICEGRAFT_APP_SEGMENTATION_RUN_H

#include <string>
#include <vector>

#include "common/conversion_settings.h"
#include "common/status.h"
#include "geometry/placement_plan.h"
#include "reference/reference_series.h"
#include "volume/slice_source.h"

namespace slicegraft {

// Why a segmentation run ends without its object, each with its own error
// line.
enum class SegmentationRunFailure {
    None,
    Refused,     // the reason is the error line (the label table, the labels, the planes, the writer)
    SourceRead,  // the label source cannot open its view (the reason)
    Resample,    // -r cannot resample the label source (the reason)
};
using SegmentationRunStatus = Status<SegmentationRunFailure>;

// --segmentation once the source is open, the reference series loaded and
// ordered and the placement planned: the label table read, the labels of the
// raw source (never the intensity map's values) found, the labels placed on
// the frames' planes as the plan says, and the Segmentation object written
// into the output folder.
//
// The planes: the reference's files where the plan writes into them (same
// geometry after -r's resample by nearest index, same grid reordered, world
// resampled by nearest neighbour), the volume's own slices on its own grid,
// and a refusal for a volume centred on a reference of another size.
//
// notes gets the information lines to print, in order, whether or not the
// run fails.
SegmentationRunStatus runSegmentation(const ConversionSettings& settings, const PlacementPlan& plan,
                                      const ReferenceSeries& series, SliceSource& source,
                                      std::vector<std::string>& notes);

// The defaults of the content identification.
constexpr const char* kDefaultContentLabel = "SEGMENTATION";
constexpr const char* kDefaultContentCreator = "slicegraft";

}  // namespace slicegraft

#endif
