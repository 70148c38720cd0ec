/*
 * Decides whether a loaded file may enter a reference series from its meta header, the length of
 * its UID and, in recursive runs, its pixel data.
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
    if (isDirectoryFile(file) || seriesUidOf(file).length() > kMaxTextLength)
        return false;
    DcmDataset* dataset = file.getDataset();
    // OFFalse limits the search to the top level, so pixel data nested in a sequence, such as an
    // icon, does not count.
    return !recursive || (dataset != nullptr && dataset->tagExists(DCM_PixelData, OFFalse));
}

}  // namespace slicegraft
