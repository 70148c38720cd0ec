#include "writing/pixel_module.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "common/console_messages.h"
#include "dicom/attribute_readers.h"
#include "pixels/default_range.h"

namespace slicegraft {

namespace {

constexpr std::uint16_t kOutputBitsAllocated = 16;
constexpr std::uint16_t kOutputSamplesPerPixel = 1;
constexpr std::uint16_t kSignedRepresentation = 1;
constexpr std::uint16_t kWideBitsStored = 16;
constexpr std::uint16_t kWideHighBit = 15;
constexpr std::uint16_t kUnsignedRepresentation = 0;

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

}  // namespace slicegraft
