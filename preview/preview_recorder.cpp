/*
 * Keeps copies of the few slices a preview shows, chosen in the constructor, while a run hands
 * over every slice by index. record and recordWrittenOver fill different fields of the same entry,
 * so they may come in either order.
 */
#include "preview/preview_recorder.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "preview/preview_attributes.h"
#include "preview/preview_picture.h"

namespace slicegraft {

PreviewRecorder::PreviewRecorder(std::int32_t sliceCount)
{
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
        // DCMTK keeps ownership of the array behind words, so the pixels are copied while the data
        // set still exists.
        if (dataset != nullptr && dataset->findAndGetUint16Array(DCM_PixelData, words, &count, OFFalse).good() &&
            words != nullptr)
            slice.image.words.assign(words, words + count);
        slice.written = true;
    }
}

void PreviewRecorder::recordWrittenOver(std::int32_t index, const std::string& path, const FileIdentity& identity)
{
    for (RecordedSlice& slice : slices_) {
        if (slice.index != index)
            continue;
        slice.referencePath = path;
        slice.referenceIdentity = identity;
    }
}

}  // namespace slicegraft
