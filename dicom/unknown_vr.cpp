/*
 * Sets DCMTK's global flag, so only parsing done afterwards is affected.
 */
#include "dicom/unknown_vr.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcvr.h>

namespace slicegraft {

void readUnknownVrAsDictionaryVr()
{
    dcmEnableUnknownVRConversion.set(OFTrue);
}

}  // namespace slicegraft
