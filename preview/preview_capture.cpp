#include "preview/preview_capture.h"

#include <vector>

#include "preview/preview_picture.h"
#include "preview/preview_rows.h"

namespace slicegraft {

PreviewCapture::PreviewCapture(const std::string& path, std::int32_t sliceCount) : path_(path)
{
    if (!path_.empty())
        recorder_ = std::make_unique<PreviewRecorder>(sliceCount);
}

PreviewStatus PreviewCapture::writeAfterCompleteRun(const ReferenceSeries& series) const
{
    if (!recorder_)
        return PreviewStatus::done();
    std::vector<PreviewRow> rows;
    PreviewStatus status = previewRowsOf(recorder_->slices(), series, rows);
    if (status.ok())
        status = writePreviewPicture(path_, rows);
    return status;
}

}  // namespace slicegraft
