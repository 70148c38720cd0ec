#include "reference/reference_file.h"

bool isUnchangedOnDisk(const ReferenceFile& reference)
{
    if (reference.path.empty())
        return true;
    FileIdentity now;
    return identifyRegularFile(reference.path, now) && now == reference.identity;
}
