/*
 * Falls back to the reference name while outputPath is empty.
 */
#include "output/slice_output.h"

const std::string& failedFileOf(const SliceAttempt& attempt)
{
    return attempt.outputPath.empty() ? attempt.referenceName : attempt.outputPath;
}
