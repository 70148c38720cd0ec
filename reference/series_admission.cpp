/*
 * Holds two separate tests of a loaded file. Membership sorts out files that do not belong in a
 * reference series, while admission looks at the frame count and transfer syntax and yields a
 * refusal with its message. The syntax answer depends on the decoders registered at the time of
 * the call.
 */
#include "reference/series_admission.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "common/console_messages.h"
#include "common/conversion_settings.h"
#include "dicom/attribute_readers.h"
#include "reference/candidate_loading.h"
#include "reference/reference_pixels.h"

namespace slicegraft {

bool isDirectoryFile(DcmFileFormat& file)
{
    DcmMetaInfo* meta = file.getMetaInfo();
    OFString sopClass;
    // A file without a meta header, or whose header lacks the class, is not taken for a directory.
    return meta != nullptr && meta->findAndGetOFString(DCM_MediaStorageSOPClassUID, sopClass).good() &&
        sopClass == UID_MediaStorageDirectoryStorage;
}

bool canBeSeriesMember(DcmFileFormat& file, bool recursive)
{
    return membershipOf(file, recursive) == Membership::Member;
}

Membership membershipOf(DcmFileFormat& file, bool recursive)
{
    if (isDirectoryFile(file))
        return Membership::NotByDesign;
    // Tested before Pixel Data, so an overlong UID is reported even for a file that recursive
    // would leave out silently.
    if (seriesUidOf(file).length() > kMaxTextLength)
        return Membership::SeriesUidTooLong;
    DcmDataset* dataset = file.getDataset();
    // OFFalse keeps the search at the top level: Pixel Data nested in a sequence, such as an icon
    // image, do not count. Without recursive, a file that has no data set still passes as a
    // member, so callers must check for null themselves.
    if (recursive && (dataset == nullptr || !dataset->tagExists(DCM_PixelData, OFFalse)))
        return Membership::NotByDesign;
    return Membership::Member;
}

namespace {

constexpr double kSingleFrame = 1.0;

}  // namespace

ReferenceStatus admitReferenceFile(const ReferenceFile& reference)
{
    DcmDataset* dataset = reference.file ? reference.file->getDataset() : nullptr;
    if (dataset == nullptr)
        return ReferenceStatus::done();
    const std::string& path = reference.path;
    const double frames = readDecimal(dataset, DCM_NumberOfFrames);
    if (frames > kSingleFrame)
        return ReferenceStatus::failed(
            ReferenceProblem::MultiFrame,
            formatMessage("Reference file %s is a multi-frame image (%g frames); reference files must hold one "
                          "slice each",
                          path.c_str(), frames));
    // The original syntax is the one the data set was read in, which is the form of the pixel data
    // still on disk.
    const E_TransferSyntax syntax = dataset->getOriginalXfer();
    if (!canDecodePixelData(syntax)) {
        const DcmXfer named(syntax);
        return ReferenceStatus::failed(
            ReferenceProblem::UndecodableSyntax,
            formatMessage("Reference file %s holds pixel data compressed as %s (%s), which this program cannot decode",
                          path.c_str(), named.getXferName(), named.getXferID()));
    }
    return ReferenceStatus::done();
}

// A series without files is admitted, since the loop finds nothing to refuse.
ReferenceStatus admitReferenceSeries(const ReferenceSeries& series)
{
    for (std::int32_t i = 0; i < series.count(); ++i) {
        const ReferenceStatus admitted = admitReferenceFile(series[i]);
        if (!admitted)
            return admitted;
    }
    return ReferenceStatus::done();
}

}  // namespace slicegraft
