/*
 * Compares the whole text, so unset, empty, "01" or "true" all give false.
 */
#include "tests/support/namespace_policy.h"

#include <cstdlib>
#include <string>

namespace slicegraft {

bool namespacesRequired()
{
    const char* value = std::getenv(kRequireNamespacesVariable);
    return value != nullptr && std::string(value) == "1";
}

}  // namespace slicegraft
