#ifndef SLICEGRAFT_WRITING_SLICE_OUTPUT_H
#define SLICEGRAFT_WRITING_SLICE_OUTPUT_H

#include <cstdint>
#include <functional>
#include <string>

#include "writing/pixel_module.h"
#include "writing/series_attributes.h"

class DcmFileFormat;

namespace slicegraft {

// What the writers offer whoever wants to see each output slice (the
// preview): called with slice index just before its file is saved, every
// attribute of the saved file put (its pixel module too), so that the words
// read as the saved file describes them.
using SliceAboutToBeSaved = std::function<void(std::int32_t index, DcmFileFormat& file)>;

// Where and as what the slices of a run are saved: the same for every slice.
struct SeriesOutput {
    std::string outputRoot;
    std::string seriesUid;
    SeriesAttributes series;         // written into every file beside the pixels
    PixelModule pixels;              // how every file describes its pixels
    SliceAboutToBeSaved beforeSave;  // empty when nobody asks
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
