/*
 * Decides from a loaded file's headers whether it may enter a reference series. membershipOf makes
 * the decision and canBeSeriesMember reduces it to yes or no, so the two cannot disagree.
 */
#include "reference/series_membership.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>

#include "common/conversion_settings.h"
#include "reference/candidate_loading.h"

namespace slicegraft {

bool isDirectoryFile(DcmFileFormat& file)
{
    DcmMetaInfo* meta = file.getMetaInfo();
    OFString sopClass;
    return meta != nullptr && meta->findAndGetOFString(DCM_MediaStorageSOPClassUID, sopClass).good() &&
        sopClass == UID_MediaStorageDirectoryStorage;
}

bool canBeSeriesMember(DcmFileFormat& file, bool recursive)
{
    return membershipOf(file, recursive) == Membership::Member;
}

Membership membershipOf(DcmFileFormat& file, bool recursive)
{
    // Comes first, so a directory file is never reported for an overlong UID.
    if (isDirectoryFile(file))
        return Membership::NotByDesign;
    if (seriesUidOf(file).length() > kMaxTextLength)
        return Membership::SeriesUidTooLong;
    DcmDataset* dataset = file.getDataset();
    // OFFalse limits the search to the top level: Pixel Data inside a sequence, such as an icon
    // image, does not count.
    if (recursive && (dataset == nullptr || !dataset->tagExists(DCM_PixelData, OFFalse)))
        return Membership::NotByDesign;
    return Membership::Member;
}

}  // namespace slicegraft
