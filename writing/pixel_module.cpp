#include "writing/pixel_module.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "common/console_messages.h"
#include "dicom/attribute_readers.h"
#include "pixels/intensity_map.h"
#include "writing/pixel_value_attributes.h"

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
    if (fileVoxels && kept) {
        range = keptPixelRange(*kept);
        return OutputStatus::done();
    }
    if (fileVoxels) {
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
    return format.bitsAllocated == kOutputBitsAllocated && format.samplesPerPixel == kOutputSamplesPerPixel;
}

std::string unsupportedPixelFormatMessage(const PixelFormat& format)
{
    return formatMessage("Current BitsAllocated: %u, SamplesPerPixel: %u. Supported values: 16, 1",
                         static_cast<unsigned>(format.bitsAllocated), static_cast<unsigned>(format.samplesPerPixel));
}

bool hasEncapsulatedPixelData(DcmItem* dataset)
{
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
    const bool holdsOutput = format.pixelRepresentation == kSignedRepresentation
        ? format.bitsStored >= kSignedBitsForOutput
        : format.bitsStored >= kUnsignedBitsForOutput;
    if (holdsOutput)
        return;
    dataset->putAndInsertUint16(DCM_BitsStored, kWideBitsStored);
    dataset->putAndInsertUint16(DCM_HighBit, kWideHighBit);
    dataset->putAndInsertUint16(DCM_PixelRepresentation, kUnsignedRepresentation);
}

OutputStatus decidePixelModule(const IntensityRange& range, const IntensityMap& map,
                               const std::optional<KeptValues>& kept, bool fileVoxels, SliceWords& words,
                               const ReferenceSeries& series, PixelModule& module)
{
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
    widenStoredBitsWhenNeeded(dataset, readPixelFormat(dataset));
    if (module.kept && !applyKeptValues(dataset, *module.kept, reason))
        return false;
    const PixelValueRange* seriesPixels = module.seriesPixels ? &*module.seriesPixels : nullptr;
    return describeWrittenPixels(dataset, seriesPixels, reason);
}

}  // namespace slicegraft
