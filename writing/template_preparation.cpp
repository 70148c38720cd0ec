#include "writing/template_preparation.h"

#include <limits>
#include <memory>
#include <string>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "common/console_messages.h"
#include "writing/series_attributes.h"

namespace slicegraft {

namespace {

// The elements of a Siemens MOSAIC image that declare the mosaic.
const DcmTagKey kImagesInMosaic(0x0019, 0x100A);
const DcmTagKey kMosaicAcquisitionTimes(0x0019, 0x1029);
const DcmTagKey kCsaImageHeader(0x0029, 0x1010);

// A value of OW fits a 32-bit length.
constexpr std::size_t kMaxWords = std::numeric_limits<Uint32>::max() / sizeof(Uint16);

OutputStatus replaceCompressedPixelData(DcmDataset& dataset, std::size_t sliceWords)
{
    const DcmXfer syntax(dataset.getOriginalXfer());
    // A deflated data set holds its pixel data uncompressed: only the syntax
    // changes, to explicit VR little endian like every compressed reference's.
    if (syntax.getStreamCompression() != ESC_none) {
        dataset.updateOriginalXfer();
        return OutputStatus::done();
    }
    if (!syntax.isEncapsulated())
        return OutputStatus::done();
    if (sliceWords > kMaxWords)
        return OutputStatus::failed(OutputFailure::SliceTooLarge, "the slice is too large for one pixel data value");
    auto words = std::make_unique<DcmPixelData>(DCM_PixelData);
    Uint16* value = nullptr;
    OFCondition made = words->setVR(EVR_OW);
    if (made.good())
        made = words->createUint16Array(static_cast<Uint32>(sliceWords), value);
    // The compressed value is removed with the insert, never read.
    if (made.good())
        made = dataset.insert(words.get(), OFTrue);
    if (made.bad())
        return OutputStatus::failed(OutputFailure::AttributeRefused, made.text());
    words.release();  // the data set owns it now
    // Pixel data now uncompressed: the data set's syntax becomes explicit VR
    // little endian, which the save then writes.
    dataset.updateOriginalXfer();
    return OutputStatus::done();
}

void stopDeclaringMosaic(DcmDataset& dataset)
{
    OFString imageType;
    if (dataset.findAndGetOFStringArray(DCM_ImageType, imageType, OFFalse).bad())
        return;
    const std::string values(imageType.c_str(), imageType.length());
    if (!holdsMosaic(values))
        return;
    ImageTypeChange change;
    change.dropMosaic = true;
    dataset.putAndInsertOFStringArray(DCM_ImageType, changedImageType(values, change).c_str());
    for (const DcmTagKey& tag : {kImagesInMosaic, kMosaicAcquisitionTimes, kCsaImageHeader})
        dataset.findAndDeleteElement(tag);
}

}  // namespace

OutputStatus prepareReferenceForOutput(DcmFileFormat& file, std::size_t sliceWords, SliceUse use)
{
    DcmDataset* dataset = file.getDataset();
    if (dataset == nullptr)
        return OutputStatus::done();
    const OutputStatus replaced = replaceCompressedPixelData(*dataset, sliceWords);
    if (!replaced.ok())
        return replaced;
    if (use == SliceUse::NewSlices)
        stopDeclaringMosaic(*dataset);
    return OutputStatus::done();
}

OutputStatus prepareReferenceFile(DcmFileFormat& file, const std::string& referenceName, std::size_t sliceWords,
                                  SliceUse use, PixelFormat& format)
{
    DcmDataset* dataset = file.getDataset();
    if (dataset == nullptr)
        return OutputStatus::failed(OutputFailure::NoDataSet,
                                    formatMessage("Reference file %s holds no data set", referenceName.c_str()));
    format = readPixelFormat(dataset);
    if (!isSupportedPixelFormat(format))
        return OutputStatus::failed(OutputFailure::UnsupportedPixelFormat, unsupportedPixelFormatMessage(format));
    if (OutputStatus prepared = prepareReferenceForOutput(file, sliceWords, use); !prepared.ok())
        return prepared;
    if (hasEncapsulatedPixelData(dataset))
        return OutputStatus::failed(OutputFailure::CompressedPixelData, encapsulatedPixelDataMessage(referenceName));
    return OutputStatus::done();
}

}  // namespace slicegraft
