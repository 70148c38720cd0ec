#ifndef SLICEGRAFT_PREVIEW_PREVIEW_RECORDER_H
#define SLICEGRAFT_PREVIEW_PREVIEW_RECORDER_H

#include <cstdint>
#include <string>
#include <vector>

#include "preview/preview_slice_image.h"
#include "reference/regular_file.h"

class DcmFileFormat;

namespace slicegraft {

// One output slice as a writer wrote it, for the preview picture.
struct RecordedSlice {
    std::int32_t index = 0;
    bool written = false;     // the writer has handed it over
    PreviewSliceImage image;  // its pixel words and plane, read back from the file as it was saved
    // The reference file that the slice was written over (same-geometry
    // mode: output slice s is reference file s), and what that file was when
    // it was loaded; empty when the slice was made from a copy (resliced).
    std::string referencePath;
    FileIdentity referenceIdentity;
};

// Keeps the slices that a preview shows (previewSliceIndices of the run's
// slice count) as the writers write them. The driver makes one only when a
// preview is asked for, and connects record() to the writers' slice about to
// be saved (writing/slice_saving.h), which neither side includes.
class PreviewRecorder {
public:
    explicit PreviewRecorder(std::int32_t sliceCount);

    // Copies slice index of file (its data set as it is about to be saved,
    // every attribute of the saved file put: its words are read with the
    // Pixel Representation that the file has) when it is one that the
    // preview shows; passes over any other.
    void record(std::int32_t index, DcmFileFormat& file);

    // Notes that slice index is written over the reference file at path
    // (same-geometry mode), which was identity when it was loaded; passes
    // over a slice that the preview does not show.
    void recordWrittenOver(std::int32_t index, const std::string& path, const FileIdentity& identity);

    // The slices shown, in the order of previewSliceIndices; after a
    // complete run every one is written.
    const std::vector<RecordedSlice>& slices() const { return slices_; }

private:
    std::vector<RecordedSlice> slices_;
};

}  // namespace slicegraft

#endif
