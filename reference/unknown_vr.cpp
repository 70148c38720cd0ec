/*
 * Switches on DCMTK's process-wide conversion of unknown-VR elements to their dictionary VR.
 */
#include "reference/unknown_vr.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcvr.h>

void readUnknownVrAsDictionaryVr()
{
    dcmEnableUnknownVRConversion.set(OFTrue);
}
