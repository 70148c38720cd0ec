#include "preview/preview_capture.h"

#include <vector>

#include "common/console_messages.h"
#include "preview/preview_picture.h"
#include "preview/preview_rows.h"

namespace slicegraft {

PreviewCapture::PreviewCapture(const std::string& path, std::int32_t sliceCount) : path_(path)
{
    if (!path_.empty())
        recorder_ = std::make_unique<PreviewRecorder>(sliceCount);
}

bool PreviewCapture::writeAfterCompleteRun(const ReferenceSeries& series) const
{
    if (!recorder_)
        return true;
    std::vector<PreviewRow> rows;
    PreviewStatus status = previewRowsOf(recorder_->slices(), series, rows);
    if (status.ok())
        status = writePreviewPicture(path_, rows);
    if (status.ok())
        return true;
    // The series is whole and stays: the line says so, so that nobody
    // converts again for it, and the run fails, since what was asked for is missing.
    printError(formatMessage("The output series is complete, but the preview %s was not written: %s", path_.c_str(),
                             status.reason().c_str()));
    return false;
}

}  // namespace slicegraft
