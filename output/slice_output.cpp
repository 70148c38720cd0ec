#include "output/slice_output.h"

OutputStatus refuseReferenceFile(SliceOutput& output, const std::string& message)
{
    output.lastPath = output.referenceName;
    return OutputStatus::failed(message);
}
