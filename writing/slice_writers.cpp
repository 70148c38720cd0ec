#include "writing/slice_writers.h"

#include <limits>
#include <string>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "common/console_messages.h"
#include "volume/slice_buffer.h"
#include "writing/resliced_layouts.h"
#include "writing/slice_saving.h"
#include "writing/template_preparation.h"

namespace slicegraft {

void RecycledPixelData::keepFrom(DcmDataset& dataset)
{
    kept_.reset();
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element, OFFalse).bad() || element == nullptr)
        return;
    if (!element->valueLoaded() || element->getVR() != EVR_OW || element->getLength() == DCM_UndefinedLength)
        return;
    kept_.reset(dataset.remove(element));
}

Uint16* RecycledPixelData::takeOver(DcmDataset& dataset)
{
    if (!kept_)
        return nullptr;
    DcmElement* own = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, own, OFFalse).bad() || own == nullptr)
        return nullptr;
    const DcmEVR vr = own->getVR();
    if (own->valueLoaded() || (vr != EVR_OW && vr != EVR_OB) || own->getLength() != kept_->getLength())
        return nullptr;
    // The words in the machine's byte order, whatever order the last save
    // left them in; then the data set owns the kept element, and deletes its
    // own.
    Uint16* words = nullptr;
    if (kept_->getUint16Array(words).bad() || words == nullptr || dataset.insert(kept_.get(), OFTrue).bad())
        return nullptr;
    kept_.release();
    return words;
}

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

namespace {

// The template's pixel words, when they are an OW value of wordCount words in
// memory (from the second slice on, the one that the slice before put):
// packing into them in place saves a copy of every slice. Null otherwise.
Uint16* reusablePixelWords(DcmDataset* dataset, std::size_t wordCount)
{
    DcmElement* element = nullptr;
    if (dataset->findAndGetElement(DCM_PixelData, element, OFFalse).bad() || element == nullptr)
        return nullptr;
    if (!element->valueLoaded() || element->getVR() != EVR_OW || element->getLength() / sizeof(Uint16) != wordCount ||
        element->getLength() % sizeof(Uint16) != 0)
        return nullptr;
    Uint16* words = nullptr;
    if (element->getUint16Array(words).bad())
        return nullptr;
    return words;
}

}  // namespace

OutputStatus writeReslicedSlice(DcmFileFormat& templateFile, SliceWords& volume, std::int32_t b,
                                const ReslicedLayout& layout, const SeriesOutput& output, SliceAttempt& attempt,
                                std::vector<std::uint16_t>& sliceBuffer)
{
    attempt.outputPath.clear();
    PixelFormat format;
    const std::size_t volumeSliceWords = static_cast<std::size_t>(volume.grid().sliceVoxels());
    if (OutputStatus prepared =
            prepareReferenceFile(templateFile, attempt.referenceName, volumeSliceWords, SliceUse::NewSlices, format);
        !prepared.ok())
        return prepared;

    DcmDataset* dataset = templateFile.getDataset();
    layout.putGeometry(*dataset, b);

    const auto wordCount = static_cast<std::size_t>(volume.grid().sliceVoxels());
    if (Uint16* words = reusablePixelWords(dataset, wordCount)) {
        const VolumeStatus packed = layout.packPixels(volume, b, words);
        if (!packed)
            return sourceFailure(packed.reason());
    } else {
        sliceBuffer.resize(wordCount);
        const VolumeStatus packed = layout.packPixels(volume, b, sliceBuffer.data());
        if (!packed)
            return sourceFailure(packed.reason());
        // A new value of VR OW, whatever the template held.
        const OFCondition put =
            dataset->putAndInsertUint16Array(DCM_PixelData, sliceBuffer.data(), static_cast<unsigned long>(wordCount));
        if (put.bad())
            return OutputStatus::failed(OutputFailure::AttributeRefused, put.text());
    }

    std::string reason;
    if (!applyPixelModule(dataset, output.pixels, reason))
        return OutputStatus::failed(OutputFailure::AttributeRefused, reason);
    return saveOutputInstance(b, output.seriesUid, templateFile, output.outputRoot, attempt.outputPath, output.series,
                              attempt.source, output.beforeSave);
}

OutputStatus writeReslicedSlice(DcmFileFormat& templateFile, SliceWords& volume, std::int32_t b,
                                const CentredPlacement& geometry, const SeriesOutput& output, SliceAttempt& attempt,
                                std::vector<std::uint16_t>& sliceBuffer)
{
    return writeReslicedSlice(templateFile, volume, b, CentredLayout(geometry), output, attempt, sliceBuffer);
}

}  // namespace slicegraft
