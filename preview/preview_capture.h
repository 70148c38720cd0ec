#ifndef SLICEGRAFT_PREVIEW_PREVIEW_CAPTURE_H
#define SLICEGRAFT_PREVIEW_PREVIEW_CAPTURE_H

#include <cstdint>
#include <memory>
#include <string>

#include "preview/preview_recorder.h"
#include "preview/preview_status.h"
#include "reference/reference_series.h"

namespace slicegraft {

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
