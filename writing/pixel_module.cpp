/*
 * Decides how a run's output pixels are described and puts that description into a dataset.
 * decidePixelModule gathers the kept values and, when a reference file names one, the series'
 * pixel range; applyPixelModule then settles the stored format before it writes the smallest and
 * largest values. That order matters because the last step reads Pixel Representation back from
 * the dataset to choose between signed and unsigned. The image's own range comes from the words
 * the dataset holds, so these must be in place first. The other functions read a reference's pixel
 * format and recognise the kinds that cannot be written.
 */
#include "writing/pixel_module.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "common/console_messages.h"
#include "dicom/attribute_readers.h"
#include "pixels/intensity_map.h"

namespace slicegraft {

namespace {

constexpr std::uint16_t kOutputBitsAllocated = 16;
constexpr std::uint16_t kOutputSamplesPerPixel = 1;
constexpr std::uint16_t kSignedRepresentation = 1;
constexpr std::uint16_t kWideBitsStored = 16;
constexpr std::uint16_t kWideHighBit = 15;
constexpr std::uint16_t kUnsignedRepresentation = 0;

// Series-wide pixel values are only worth finding where a reference file
// names them: a same-geometry file keeps its own, a resliced series those of
// its template (the first file), which this covers too.
bool holdsSeriesPixelRange(const ReferenceSeries& series)
{
    // One file with either attribute is enough; entries without a file or dataset are passed over.
    for (std::int32_t i = 0; i < series.count(); ++i) {
        DcmFileFormat* file = series.file(i);
        DcmDataset* dataset = file != nullptr ? file->getDataset() : nullptr;
        if (dataset != nullptr &&
            (dataset->tagExists(DCM_SmallestPixelValueInSeries) || dataset->tagExists(DCM_LargestPixelValueInSeries)))
            return true;
    }
    return false;
}

OutputStatus findSeriesPixelRange(const IntensityRange& firstPass, const IntensityMap& map,
                                  const std::optional<KeptValues>& kept, bool fileVoxels, SliceWords& words,
                                  PixelValueRange& range)
{
    // Both shortcuts depend on fileVoxels: if the volume's largest value lies at a voxel that a
    // resampled view skips, its extremes would name a pixel that is never written.
    if (fileVoxels && kept) {
        range = keptPixelRange(*kept);
        return OutputStatus::done();
    }
    if (fileVoxels) {
        // No value here means that the first pass's extremes do not settle the range, and the scan
        // below has to find it.
        if (const std::optional<PixelValueRange> extremes = extremeWordsRange(map, firstPass)) {
            range = *extremes;
            return OutputStatus::done();
        }
    }
    const VolumeStatus scanned = scanPixelWords(words, range);
    return scanned ? OutputStatus::done() : sourceFailure(scanned.reason());
}

}  // namespace

PixelFormat readPixelFormat(DcmItem* dataset)
{
    PixelFormat format;
    // A null dataset gives all zeros, which isSupportedPixelFormat turns down because 0 is not 16.
    if (dataset == nullptr)
        return format;
    format.bitsAllocated = readUint16(dataset, DCM_BitsAllocated);
    format.samplesPerPixel = readUint16(dataset, DCM_SamplesPerPixel);
    format.rows = readUint16(dataset, DCM_Rows);
    format.columns = readUint16(dataset, DCM_Columns);
    format.bitsStored = readUint16(dataset, DCM_BitsStored);
    format.pixelRepresentation = readUint16(dataset, DCM_PixelRepresentation);
    return format;
}

bool isSupportedPixelFormat(const PixelFormat& format)
{
    // Bits Stored is not tested here, since widenStoredBitsWhenNeeded deals with too few of them.
    return format.bitsAllocated == kOutputBitsAllocated && format.samplesPerPixel == kOutputSamplesPerPixel;
}

std::string unsupportedPixelFormatMessage(const PixelFormat& format)
{
    return formatMessage("Current BitsAllocated: %u, SamplesPerPixel: %u. Supported values: 16, 1",
                         static_cast<unsigned>(format.bitsAllocated), static_cast<unsigned>(format.samplesPerPixel));
}

bool hasEncapsulatedPixelData(DcmItem* dataset)
{
    // The original transfer syntax belongs to a whole dataset, so null or a plain item counts as
    // not encapsulated.
    DcmDataset* asDataset = dynamic_cast<DcmDataset*>(dataset);
    if (asDataset == nullptr)
        return false;
    return DcmXfer(asDataset->getOriginalXfer()).isEncapsulated();
}

std::string encapsulatedPixelDataMessage(const std::string& referenceName)
{
    return formatMessage(
        "Reference file %s holds compressed pixel data; only uncompressed reference files can be written",
        referenceName.c_str());
}

void widenStoredBitsWhenNeeded(DcmItem* dataset, const PixelFormat& format)
{
    // The sign takes one bit: 12 stored bits are enough for an unsigned file, but a signed file
    // with 12 is widened.
    const bool holdsOutput = format.pixelRepresentation == kSignedRepresentation
        ? format.bitsStored >= kSignedBitsForOutput
        : format.bitsStored >= kUnsignedBitsForOutput;
    if (holdsOutput)
        return;
    // These three change together: High Bit must stay one below Bits Stored, and a file that was
    // signed becomes unsigned, which later gives its pixel value attributes the VR US.
    dataset->putAndInsertUint16(DCM_BitsStored, kWideBitsStored);
    dataset->putAndInsertUint16(DCM_HighBit, kWideHighBit);
    dataset->putAndInsertUint16(DCM_PixelRepresentation, kUnsignedRepresentation);
}

OutputStatus decidePixelModule(const IntensityRange& range, const IntensityMap& map,
                               const std::optional<KeptValues>& kept, bool fileVoxels, SliceWords& words,
                               const ReferenceSeries& series, PixelModule& module)
{
    // Starts afresh so that nothing from an earlier decision survives. If the range cannot be
    // found, kept is set but seriesPixels stays unset.
    module = PixelModule();
    module.kept = kept;
    if (!holdsSeriesPixelRange(series))
        return OutputStatus::done();
    PixelValueRange written;
    const OutputStatus found = findSeriesPixelRange(range, map, kept, fileVoxels, words, written);
    if (found)
        module.seriesPixels = written;
    return found;
}

bool applyPixelModule(DcmItem* dataset, const PixelModule& module, std::string& reason)
{
    // The format is read from this very dataset, as files may differ in stored bits. Widening
    // comes before the kept values, so that their format is the one that stands.
    widenStoredBitsWhenNeeded(dataset, readPixelFormat(dataset));
    if (module.kept && !applyKeptValues(dataset, *module.kept, reason))
        return false;
    // A null pointer tells describeWrittenPixels to leave the series attributes alone.
    const PixelValueRange* seriesPixels = module.seriesPixels ? &*module.seriesPixels : nullptr;
    return describeWrittenPixels(dataset, seriesPixels, reason);
}

namespace {

struct RangeTags {
    DcmTagKey smallest;
    DcmTagKey largest;
};

const RangeTags kImageTags = {DCM_SmallestImagePixelValue, DCM_LargestImagePixelValue};
const RangeTags kSeriesTags = {DCM_SmallestPixelValueInSeries, DCM_LargestPixelValueInSeries};

bool holdsEither(DcmItem* dataset, const RangeTags& tags)
{
    return dataset->tagExists(tags.smallest) || dataset->tagExists(tags.largest);
}

// The pixel words the dataset holds in memory (the writers put them there
// before the save), as a range; empty when there are none.
PixelValueRange heldPixelRange(DcmItem* dataset)
{
    PixelValueRange range;
    DcmElement* element = nullptr;
    Uint16* words = nullptr;
    // OFFalse keeps the search at the top level, so the Pixel Data of a nested item, such as an
    // icon image, is not taken for the slice's.
    if (dataset->findAndGetElement(DCM_PixelData, element, OFFalse).bad() || element == nullptr ||
        element->getUint16Array(words).bad() || words == nullptr)
        return range;
    // The element's length is in bytes: 524288 bytes are the 262144 words of a 512 by 512 slice.
    range.add(words, element->getLength() / sizeof(Uint16));
    return range;
}

OFCondition replaceValue(DcmItem* dataset, const DcmTagKey& tag, std::int32_t value, bool signedPixels)
{
    // An absent attribute counts as success, so a file with only one of the pair does not gain the
    // other.
    if (!dataset->tagExists(tag))
        return EC_Normal;
    // The standard allows US or SS for these attributes, so the VR is given outright to match the
    // pixels.
    if (signedPixels)
        return dataset->putAndInsertSint16(DcmTag(tag, EVR_SS), static_cast<Sint16>(value));
    return dataset->putAndInsertUint16(DcmTag(tag, EVR_US), static_cast<Uint16>(value));
}

bool replaceRange(DcmItem* dataset, const RangeTags& tags, const PixelValueRange& range, bool signedPixels,
                  std::string& reason)
{
    // The range is asked for with the signedness of the VR, since the word 0xFFFF is -1 when
    // signed and 65535 when unsigned.
    OFCondition put = replaceValue(dataset, tags.smallest, range.smallest(signedPixels), signedPixels);
    // The second put runs only after a good first one, so reason tells of the first failure; by
    // then the smallest value may already be replaced.
    if (put.good())
        put = replaceValue(dataset, tags.largest, range.largest(signedPixels), signedPixels);
    if (put.bad())
        reason = put.text();
    return put.good();
}

}  // namespace

bool describeWrittenPixels(DcmItem* dataset, const PixelValueRange* seriesRange, std::string& reason)
{
    const bool signedPixels = readUint16(dataset, DCM_PixelRepresentation) == kSignedRepresentation;
    // Tested first to spare files without these attributes a pass over all their pixel words.
    if (holdsEither(dataset, kImageTags)) {
        const PixelValueRange image = heldPixelRange(dataset);
        if (!image.empty() && !replaceRange(dataset, kImageTags, image, signedPixels, reason))
            return false;
    }
    if (seriesRange != nullptr && !seriesRange->empty() && holdsEither(dataset, kSeriesTags))
        return replaceRange(dataset, kSeriesTags, *seriesRange, signedPixels, reason);
    return true;
}

}  // namespace slicegraft
