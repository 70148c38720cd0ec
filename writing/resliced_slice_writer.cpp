/*
 * Turns one template file into output slice b, changing the template in memory and saving it. The
 * template is prepared first, then takes the layout's geometry, the packed voxels and the pixel
 * module; saveOutputInstance comes last because it adds the identifiers and writes the file. Each
 * step returns early on failure, so a slice that fails before that call saves nothing. The same
 * template can serve slice after slice: the pixel value put for one slice becomes the memory that
 * the next one packs into.
 */
#include "writing/resliced_slice_writer.h"

#include <string>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "writing/centred_layout.h"
#include "writing/instance_saving.h"
#include "writing/template_preparation.h"

namespace slicegraft {

namespace {

// The template's pixel words, when they are an OW value of wordCount words in
// memory (from the second slice on, the one that the slice before put):
// packing into them in place saves a copy of every slice. Null otherwise.
Uint16* reusablePixelWords(DcmDataset* dataset, std::size_t wordCount)
{
    DcmElement* element = nullptr;
    // OFFalse keeps the search at the top level, so pixel data nested in a sequence item are not
    // mistaken for the image's own.
    if (dataset->findAndGetElement(DCM_PixelData, element, OFFalse).bad() || element == nullptr)
        return nullptr;
    // The remainder is tested because the division hides an odd byte: for 4 words, 9 bytes also
    // divide to 4. A value still on disk is passed over, as asking for its words would read it in
    // just to be overwritten.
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
    // Cleared first, so that failedFileOf names the reference file, not an earlier slice's output,
    // if this slice fails before its path is formed.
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
        // The dataset receives a copy of these words, which leaves the buffer free for the next
        // call.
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
    // Put before saving, since beforeSave is called inside saveOutputInstance and expects the
    // pixel module in place.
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
