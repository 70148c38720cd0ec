/*
 * Registers the toolkit's decoders and uses them to hand out a file's pixels as 16-bit words. A
 * read runs its checks in order: data set present, file unchanged on disk, file admitted, pixel
 * format, and only then the copy, the decoding and the length check. Compressed data need a living
 * PixelDataDecoders object, because both the question about a syntax and the decoding consult the
 * toolkit's global codec list. The output vector is filled in the last step, so a refusal leaves
 * it empty.
 */
#include "reference/reference_pixels.h"

#include <algorithm>
#include <memory>
#include <new>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>

#include "common/console_messages.h"
#include "dicom/attribute_readers.h"
#include "reference/series_admission.h"

namespace slicegraft {

PixelDataDecoders::PixelDataDecoders()
{
    DJDecoderRegistration::registerCodecs();
    DJLSDecoderRegistration::registerCodecs();
    DcmRLEDecoderRegistration::registerCodecs();
}

PixelDataDecoders::~PixelDataDecoders()
{
    DcmRLEDecoderRegistration::cleanup();
    DJLSDecoderRegistration::cleanup();
    DJDecoderRegistration::cleanup();
}

bool canDecodePixelData(E_TransferSyntax syntax)
{
    // An uncompressed syntax passes without a look at the codec list, so it is accepted even when
    // no decoder is registered.
    return !DcmXfer(syntax).isEncapsulated() || DcmCodecList::canChangeCoding(syntax, EXS_LittleEndianExplicit);
}

namespace {

constexpr std::uint16_t kWordBits = 16;
constexpr std::uint16_t kSingleSample = 1;

ReferenceStatus refusal(ReferenceProblem problem, const std::string& path, const char* why)
{
    return ReferenceStatus::failed(problem, formatMessage("Reference file %s: %s", path.c_str(), why));
}

}  // namespace

ReferenceStatus readReferencePixels(const ReferenceFile& reference, std::vector<std::uint16_t>& pixels)
{
    pixels.clear();
    const std::string& path = reference.path;
    DcmDataset* dataset = reference.file ? reference.file->getDataset() : nullptr;
    if (dataset == nullptr)
        return refusal(ReferenceProblem::NoDataSet, path, "holds no data set");
    // This comes before anything loads pixel data that are still on disk; otherwise the header in
    // memory could be paired with the pixels of a rewritten file.
    if (const ReferenceStatus unchanged = checkUnchangedOnDisk(reference); !unchanged)
        return unchanged;
    // Multi-frame files are refused here, which lets the length check below count on a single
    // frame.
    const ReferenceStatus admitted = admitReferenceFile(reference);
    if (!admitted)
        return admitted;
    const std::uint16_t rows = readUint16(dataset, DCM_Rows);
    const std::uint16_t columns = readUint16(dataset, DCM_Columns);
    if (readUint16(dataset, DCM_BitsAllocated) != kWordBits ||
        readUint16(dataset, DCM_SamplesPerPixel) != kSingleSample || rows == 0 || columns == 0)
        return refusal(ReferenceProblem::NotSingleSample16Bit, path, "has no single-sample 16-bit pixels");

    // Decoding replaces the representation of the data set it works on: a
    // copy takes it, its values still on disk until they are read here.
    std::unique_ptr<DcmDataset> copy(new (std::nothrow) DcmDataset(*dataset));
    if (!copy)
        return refusal(ReferenceProblem::OutOfMemory, path, "out of memory for a copy of its data set");
    if (DcmXfer(copy->getOriginalXfer()).isEncapsulated()) {
        const OFCondition decoded = copy->chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
        if (decoded.bad())
            return ReferenceStatus::failed(
                ReferenceProblem::UndecodedPixelData,
                formatMessage("Reference file %s: its pixel data do not decode (%s)", path.c_str(), decoded.text()));
    }
    DcmElement* element = nullptr;
    // One factor is widened before the multiplication, because 65535 x 65535 would overflow a
    // 32-bit int.
    const std::size_t words = static_cast<std::size_t>(rows) * columns;
    // For 256 x 256 pixels the length must be 131072 bytes. Padding needs no allowance, since two
    // bytes per word keep the length even.
    if (copy->findAndGetElement(DCM_PixelData, element, OFFalse).bad() || element == nullptr ||
        element->getLength() != words * sizeof(std::uint16_t))
        return refusal(ReferenceProblem::PixelDataSize, path, "has no pixel data of exactly 2 x Rows x Columns bytes");
    Uint16* values = nullptr;
    if (element->getUint16Array(values).bad() || values == nullptr)
        return refusal(ReferenceProblem::UnreadablePixelData, path, "its pixel data cannot be read");
    // values points into memory owned by copy, so the words are copied out before copy is
    // destroyed on return.
    pixels.assign(values, values + words);
    return ReferenceStatus::done();
}

}  // namespace slicegraft
