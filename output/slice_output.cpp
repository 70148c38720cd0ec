#include "output/slice_output.h"

#include "common/console_messages.h"

bool refuseReferenceFile(SliceOutput& output, const std::string& message)
{
    printError(message);
    output.lastPath = output.referenceName;
    return false;
}
