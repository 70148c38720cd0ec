#ifndef SLICEGRAFT_PREVIEW_PREVIEW_CAPTURE_H
#define SLICEGRAFT_PREVIEW_PREVIEW_CAPTURE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "preview/preview_picture.h"
#include "preview/preview_slice.h"
#include "preview/preview_status.h"
#include "reference/reference_series.h"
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

// The rows of the preview after a complete run: each recorded output slice
// with the reference slice at its position.
// - A slice written over a reference file (same-geometry mode) shows that
//   file, loaded again from its path, since the run freed it once it was
//   saved; it must still be the file loaded at the start.
// - Any other (resliced) shows the file of series, still loaded, whose plane
//   is nearest to the slice (nearestReferenceSlice).
// The reference's pixels are its stored values (readReferencePixels, which
// decodes compressed ones and checks the file unchanged on disk); its window
// is its own WindowCenter and WindowWidth where it has a usable one
// (storedDisplayWindowOf). Fails with the reason when a slice was not
// written or a reference file cannot be read again, has changed or does not
// decode; rows is then incomplete.
PreviewStatus previewRowsOf(const std::vector<RecordedSlice>& slices, const ReferenceSeries& series,
                            std::vector<PreviewRow>& rows);

// --preview: the slices that the picture shows, kept while the writers write
// them, and the picture written once the series is complete. Without the
// option it holds nothing, hands the writers no recorder and writes nothing.
class PreviewCapture {
public:
    // path: the picture to write, empty for none; sliceCount: the output's.
    PreviewCapture(const std::string& path, std::int32_t sliceCount);

    // For SeriesOutput::preview: null when no preview is asked for.
    PreviewRecorder* recorder() const { return recorder_.get(); }

    // After the last slice was saved: writes the picture (previewRowsOf,
    // writePreviewPicture). Done when it is written or none is asked for;
    // otherwise the failure that says why it cannot be written.
    PreviewStatus writeAfterCompleteRun(const ReferenceSeries& series) const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<PreviewRecorder> recorder_;
};

}  // namespace slicegraft

#endif
