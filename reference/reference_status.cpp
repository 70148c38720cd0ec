/*
 * Builds the two outcomes: a default status, whose problem is None, and a refusal with its problem
 * and reason.
 */
#include "reference/reference_status.h"

#include <utility>

namespace slicegraft {

ReferenceStatus ReferenceStatus::fine()
{
    return ReferenceStatus();
}

ReferenceStatus ReferenceStatus::refused(ReferenceProblem problem, std::string why)
{
    ReferenceStatus status;
    status.problem = problem;
    status.reason = std::move(why);
    return status;
}

}  // namespace slicegraft
