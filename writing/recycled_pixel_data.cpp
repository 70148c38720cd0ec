#include "writing/recycled_pixel_data.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

namespace slicegraft {

void RecycledPixelData::keepFrom(DcmDataset& dataset)
{
    kept_.reset();
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element, OFFalse).bad() || element == nullptr)
        return;
    if (!element->valueLoaded() || element->getVR() != EVR_OW || element->getLength() == DCM_UndefinedLength)
        return;
    kept_.reset(dataset.remove(element));
}

Uint16* RecycledPixelData::takeOver(DcmDataset& dataset)
{
    if (!kept_)
        return nullptr;
    DcmElement* own = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, own, OFFalse).bad() || own == nullptr)
        return nullptr;
    const DcmEVR vr = own->getVR();
    if (own->valueLoaded() || (vr != EVR_OW && vr != EVR_OB) || own->getLength() != kept_->getLength())
        return nullptr;
    // The words in the machine's byte order, whatever order the last save
    // left them in; then the data set owns the kept element, and deletes its
    // own.
    Uint16* words = nullptr;
    if (kept_->getUint16Array(words).bad() || words == nullptr || dataset.insert(kept_.get(), OFTrue).bad())
        return nullptr;
    kept_.release();
    return words;
}

}  // namespace slicegraft
