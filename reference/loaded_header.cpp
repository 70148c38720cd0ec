/*
 * Completes a parsed DICOM file in memory: one function pulls in values still on disk, walking the
 * dataset's top-level elements, and the other fills a gap in the dataset from the meta header.
 */
#include "reference/loaded_header.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>

namespace slicegraft {

bool loadValuesButPixelData(DcmFileFormat& file)
{
    DcmMetaInfo* meta = file.getMetaInfo();
    if (meta != nullptr && meta->loadAllDataIntoMemory().bad())
        return false;
    DcmDataset* dataset = file.getDataset();
    if (dataset == nullptr)
        return true;
    // A sequence loads its items, and so every nested value, in one call.
    for (DcmObject* element = dataset->nextInContainer(nullptr); element != nullptr;
         element = dataset->nextInContainer(element)) {
        // Only top-level tags are compared, so Pixel Data nested in a sequence item is still
        // loaded with its sequence.
        if (element->getTag() == DCM_PixelData)
            continue;
        if (element->loadAllDataIntoMemory().bad())
            return false;
    }
    return true;
}

void adoptMetaSopClass(DcmFileFormat& file)
{
    DcmDataset* dataset = file.getDataset();
    DcmMetaInfo* meta = file.getMetaInfo();
    if (dataset == nullptr || meta == nullptr)
        return;
    OFString sopClass;
    // A UID that is present but empty counts as missing.
    if (dataset->findAndGetOFString(DCM_SOPClassUID, sopClass).good() && !sopClass.empty())
        return;
    OFString metaClass;
    if (meta->findAndGetOFString(DCM_MediaStorageSOPClassUID, metaClass).bad() || metaClass.empty())
        return;
    // Replaces an empty element already there; a failed insert goes unreported, and the caller
    // keeps the file.
    dataset->putAndInsertOFStringArray(DCM_SOPClassUID, metaClass);
}

}  // namespace slicegraft
