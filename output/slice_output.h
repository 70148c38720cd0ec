#ifndef SLICEGRAFT_OUTPUT_SLICE_OUTPUT_H
#define SLICEGRAFT_OUTPUT_SLICE_OUTPUT_H

#include <string>

#include "output/output_status.h"
#include "output/series_attributes.h"

class PreviewRecorder;

// Where and as what the slices of a run are saved, and the path of the last
// save attempt (or of the refused reference file) for the driver's error line.
struct SliceOutput {
    std::string outputRoot;
    std::string seriesUid;
    SeriesAttributes series;     // written into every file beside the pixels
    std::string referenceName;   // names the reference file in refusal messages
    std::string lastPath;
    PreviewRecorder* preview = nullptr;   // given only when a preview is asked for
};

// The writers' result for a refused reference file: the refusal as the
// reason, and the reference file as the path that the driver's error line
// then names.
OutputStatus refuseReferenceFile(SliceOutput& output, const std::string& message);

#endif
