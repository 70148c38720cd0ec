#ifndef SLICEGRAFT_WRITING_SLICE_OUTPUT_H
#define SLICEGRAFT_WRITING_SLICE_OUTPUT_H

#include <string>

#include "writing/series_attributes.h"

namespace slicegraft {

class PreviewRecorder;

// Where and as what the slices of a run are saved: the same for every slice.
struct SeriesOutput {
    std::string outputRoot;
    std::string seriesUid;
    SeriesAttributes series;             // written into every file beside the pixels
    PreviewRecorder* preview = nullptr;  // given only when a preview is asked for
};

// One slice's attempt: the reference file it is made from (named in
// refusals and in the driver's error line), that file's instance (named by a
// derived series' Source Image Sequence), and the slice's output path, empty
// until the path is formed.
struct SliceAttempt {
    std::string referenceName;
    SourceInstance source;
    std::string outputPath;
};

// The file that the error line of a failed slice names: its output path once
// that was formed, else the reference file it came from.
const std::string& failedFileOf(const SliceAttempt& attempt);

}  // namespace slicegraft

#endif
