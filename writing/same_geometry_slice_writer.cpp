#include "writing/same_geometry_slice_writer.h"

#include <limits>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "common/console_messages.h"
#include "volume/slice_buffer.h"
#include "writing/instance_saving.h"
#include "writing/recycled_pixel_data.h"
#include "writing/template_preparation.h"

namespace slicegraft {

namespace {

// The file's own pixel words, when its uncompressed pixel data are exactly
// wordsNeeded words (OW, or OB as some writers store 16-bit pixels); null
// otherwise. Words beyond the slice would go out with the reference's own
// pixels in them, and a byte short of a word would go out as it stands.
//
// Every one of these words is overwritten next, so pixel data that are still
// on disk are not read in: a value of the same length takes their place (the
// recycled one, when there is one), which the file then saves exactly as it
// would have saved the loaded one.
Uint16* pixelWords(DcmDataset* dataset, unsigned long wordsNeeded, RecycledPixelData* recycled)
{
    DcmElement* element = nullptr;
    if (dataset->findAndGetElement(DCM_PixelData, element, OFFalse).bad() || element == nullptr)
        return nullptr;
    if (wordsNeeded > std::numeric_limits<Uint32>::max() / sizeof(Uint16) ||
        element->getLength() != wordsNeeded * sizeof(Uint16))
        return nullptr;
    const DcmEVR vr = element->getVR();
    Uint16* words = nullptr;
    if (!element->valueLoaded() && (vr == EVR_OW || vr == EVR_OB)) {
        // The recycled value is already of VR OW.
        if (recycled != nullptr && (words = recycled->takeOver(*dataset)) != nullptr)
            return words;
        if (element->createUint16Array(static_cast<Uint32>(wordsNeeded), words).bad())
            return nullptr;
    } else if (element->getUint16Array(words).bad()) {
        return nullptr;
    }
    // The words go out as words: OB would describe them as bytes.
    if (words == nullptr || element->setVR(EVR_OW).bad())
        return nullptr;
    return words;
}

}  // namespace

OutputStatus writeSameGeometrySlice(std::int32_t s, DcmFileFormat& file, SliceWords& volume, const SeriesOutput& output,
                                    SliceAttempt& attempt, RecycledPixelData* recycled)
{
    attempt.outputPath.clear();
    const std::int32_t nx = volume.grid().dims[0];
    const std::int32_t ny = volume.grid().dims[1];
    const std::int32_t nz = volume.grid().dims[2];
    // A file without its slice would go out with the reference's own pixels.
    if (s < 0 || s >= nz)
        return OutputStatus::failed(OutputFailure::SliceOutOfRange,
                                    formatMessage("Slice %d is outside the volume's %d slices", s, nz));

    PixelFormat format;
    const std::size_t volumeSliceWords = static_cast<std::size_t>(volume.grid().sliceVoxels());
    if (OutputStatus prepared =
            prepareReferenceFile(file, attempt.referenceName, volumeSliceWords, SliceUse::SameSlices, format);
        !prepared.ok())
        return prepared;

    // Only a file of the volume's slice size is written: a larger one would
    // keep reference pixels around the slice.
    DcmDataset* dataset = file.getDataset();
    const bool sliceSized = format.columns == nx && format.rows == ny;
    const unsigned long wordsNeeded = static_cast<unsigned long>(nx) * ny;
    Uint16* words = sliceSized ? pixelWords(dataset, wordsNeeded, recycled) : nullptr;
    if (words == nullptr)
        return OutputStatus::failed(
            OutputFailure::PixelDataMismatch,
            formatMessage("Reference file %s has no uncompressed 16-bit pixel data of %d columns by %d rows",
                          attempt.referenceName.c_str(), nx, ny));
    // Rows of the volume and of the file have the same length: a band of rows
    // is one run of voxels and of words.
    const VolumeStatus read = forEachBand(volume.grid(), s, [&](const RowSpan& rows) {
        return volume.readRows(rows, words + static_cast<std::size_t>(rows.firstRow) * nx);
    });
    if (!read)
        return sourceFailure(read.reason());

    std::string reason;
    if (!applyPixelModule(dataset, output.pixels, reason))
        return OutputStatus::failed(OutputFailure::AttributeRefused, reason);
    return saveOutputInstance(s, output.seriesUid, file, output.outputRoot, attempt.outputPath, output.series,
                              attempt.source, output.beforeSave);
}

}  // namespace slicegraft
