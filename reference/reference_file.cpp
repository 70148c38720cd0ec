#include "reference/reference_file.h"

bool isUnchangedOnDisk(const DcmFileFormat* file)
{
    const ReferenceFile* reference = dynamic_cast<const ReferenceFile*>(file);
    if (reference == nullptr)
        return true;
    FileIdentity now;
    return identifyRegularFile(reference->path(), now) && now == reference->identity();
}
