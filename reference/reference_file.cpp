/*
 * Compares what a path names now with the identity stored at load time, and turns a mismatch into
 * a Changed refusal that names the path.
 */
#include "reference/reference_file.h"

#include "common/console_messages.h"

namespace slicegraft {

bool isUnchangedOnDisk(const ReferenceFile& reference)
{
    if (reference.path.empty())
        return true;
    FileIdentity now;
    // A failed lookup counts as a change too, and && then keeps the unfilled identity out of the
    // comparison.
    return identifyRegularFile(reference.path, now) && now == reference.identity;
}

ReferenceStatus checkUnchangedOnDisk(const ReferenceFile& reference)
{
    if (isUnchangedOnDisk(reference))
        return ReferenceStatus::done();
    return referenceChanged(reference.path);
}

ReferenceStatus referenceChanged(const std::string& path)
{
    return ReferenceStatus::failed(ReferenceProblem::Changed,
                                   formatMessage("Reference file %s changed during the run", path.c_str()));
}

}  // namespace slicegraft
