/*
 * Picks the name to report from how far a slice's attempt got.
 */
#include "writing/slice_output.h"

namespace slicegraft {

const std::string& failedFileOf(const SliceAttempt& attempt)
{
    return attempt.outputPath.empty() ? attempt.referenceName : attempt.outputPath;
}

}  // namespace slicegraft
