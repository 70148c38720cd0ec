/*
 * Builds the path in one reserved string: "a/" and "b" give "a//b".
 */
#include "common/path_join.h"

namespace slicegraft {

std::string joinPath(const std::string& folder, const std::string& name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    path += kPathSeparator;
    path += name;
    return path;
}

}  // namespace slicegraft
