#ifndef SLICEGRAFT_COMMON_PATH_JOIN_H
#define SLICEGRAFT_COMMON_PATH_JOIN_H

#include <string>

namespace slicegraft {

// The platform's path separator; a separator is always inserted, even after a
// folder that already ends in one.
constexpr char kPathSeparator = '/';

std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace slicegraft

#endif
