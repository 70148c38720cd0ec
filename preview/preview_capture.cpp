/*
 * Collects the output slices chosen for the preview while a run writes them, then pairs each with
 * a reference slice and has the picture drawn. PreviewCapture owns the recorder, which exists only
 * when a path was given. During the run, record fills in pixels and plane, and recordWrittenOver
 * notes the reference file, if there is one. Afterwards writeAfterCompleteRun builds the rows
 * through previewRowsOf and passes them on; the first failure ends the work and is returned.
 */
#include "preview/preview_capture.h"

#include <optional>
#include <utility>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "common/console_messages.h"
#include "preview/preview_sampling.h"
#include "reference/candidate_loading.h"
#include "reference/reference_pixels.h"

namespace slicegraft {

PreviewRecorder::PreviewRecorder(std::int32_t sliceCount)
{
    // The entries are made up front with written false, so a slice that never arrives is noticed
    // when the rows are built.
    for (std::int32_t index : previewSliceIndices(sliceCount)) {
        RecordedSlice slice;
        slice.index = index;
        slices_.push_back(slice);
    }
}

void PreviewRecorder::record(std::int32_t index, DcmFileFormat& file)
{
    for (RecordedSlice& slice : slices_) {
        if (slice.index != index)
            continue;
        DcmDataset* dataset = file.getDataset();
        slice.image.plane = slicePlaneOf(dataset);
        slice.image.signedWords = hasSignedPixels(dataset);
        const Uint16* words = nullptr;
        unsigned long count = 0;
        // Cleared first, so that a failed read leaves no words from an earlier call.
        slice.image.words.clear();
        // The pointer found here refers to memory that the data set owns, hence the copy. OFFalse
        // keeps the search at the top level, so Pixel Data nested in a sequence, such as an
        // icon's, is not taken.
        if (dataset != nullptr && dataset->findAndGetUint16Array(DCM_PixelData, words, &count, OFFalse).good() &&
            words != nullptr)
            slice.image.words.assign(words, words + count);
        // Says only that the slice was handed over: it is set even when no pixel words were found.
        slice.written = true;
    }
}

void PreviewRecorder::recordWrittenOver(std::int32_t index, const std::string& path, const FileIdentity& identity)
{
    for (RecordedSlice& slice : slices_) {
        if (slice.index != index)
            continue;
        // A path that is not empty is what later makes previewRowsOf reload this file and not
        // search the series. This call does not set written; record does that.
        slice.referencePath = path;
        slice.referenceIdentity = identity;
    }
}

namespace {

PreviewStatus changedDuringTheRun(const std::string& path)
{
    return PreviewStatus::failed(PreviewFailure::ReferenceChanged, referenceChanged(path).reason());
}

// The reference side of a row: the file's stored pixel values, its plane and window.
PreviewStatus showReference(const ReferenceFile& reference, PreviewRow& row)
{
    std::vector<std::uint16_t> pixels;
    // The pixels go to a local vector first, so row is left untouched when they cannot be read.
    const ReferenceStatus read = readReferencePixels(reference, pixels);
    if (!read)
        return PreviewStatus::failed(PreviewFailure::ReferenceUnreadable, read.reason());
    DcmDataset* dataset = reference.file->getDataset();
    row.reference.plane = slicePlaneOf(dataset);
    row.reference.signedWords = hasSignedPixels(dataset);
    row.reference.words = std::move(pixels);
    row.referenceWindow = storedDisplayWindowOf(dataset);
    return PreviewStatus::done();
}

// The reference file a same-geometry slice was written over, as it is on disk now.
PreviewStatus showWrittenOver(const RecordedSlice& slice, PreviewRow& row)
{
    const std::optional<ReferenceFile> loaded = loadCandidate(slice.referencePath);
    // A file that no longer loads is reported as changed, just like one with another identity.
    if (!loaded || loaded->identity != slice.referenceIdentity)
        return changedDuringTheRun(slice.referencePath);
    return showReference(*loaded, row);
}

// The planes of the series' files, read once for every resliced slice; a
// file without a usable plane is passed over by nearestReferenceSlice.
std::vector<SlicePlane> seriesPlanes(const ReferenceSeries& series)
{
    // One entry for each file, in series order, so that an index into planes is also an index into
    // series. A null file keeps its default plane and does not shift the ones after it.
    std::vector<SlicePlane> planes(static_cast<std::size_t>(series.count()));
    for (std::int32_t k = 0; k < series.count(); ++k)
        if (series.file(k) != nullptr)
            planes[static_cast<std::size_t>(k)] = slicePlaneOf(series.file(k)->getDataset());
    return planes;
}

}  // namespace

PreviewStatus previewRowsOf(const std::vector<RecordedSlice>& slices, const ReferenceSeries& series,
                            std::vector<PreviewRow>& rows)
{
    rows.clear();
    std::vector<SlicePlane> planes;
    for (const RecordedSlice& slice : slices) {
        if (!slice.written)
            return PreviewStatus::failed(PreviewFailure::SliceNotWritten,
                                         formatMessage("output slice %d was not written", slice.index));
        PreviewRow row;
        row.output = slice.image;
        PreviewStatus status = PreviewStatus::done();
        if (!slice.referencePath.empty()) {
            status = showWrittenOver(slice, row);
        } else {
            // Built when the first resliced slice needs it; a run whose slices were all written
            // over reference files never reads these planes.
            if (planes.empty())
                planes = seriesPlanes(series);
            std::size_t nearest = 0;
            status = nearestReferenceSlice(planes, slice.image.plane, nearest);
            // nearest means something only after success; before that it is just the initial 0.
            if (status.ok())
                status = showReference(series[static_cast<std::int32_t>(nearest)], row);
        }
        if (!status.ok())
            return status;
        // Reached only with both sides filled in: if the third slice fails, rows holds the first
        // two.
        rows.push_back(std::move(row));
    }
    return PreviewStatus::done();
}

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
    // The picture is written only when every row could be built, so a failed row leaves whatever
    // is at path_ untouched.
    if (status.ok())
        status = writePreviewPicture(path_, rows);
    return status;
}

}  // namespace slicegraft
