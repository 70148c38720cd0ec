#ifndef SLICEGRAFT_TESTS_SUPPORT_FILE_CONTENTS_H
#define SLICEGRAFT_TESTS_SUPPORT_FILE_CONTENTS_H

#include <string>
#include <vector>

namespace slicegraft {

using Bytes = std::vector<unsigned char>;

// Replace the file at path with exactly these bytes; false when they cannot.
bool writeFileBytes(const std::string& path, const Bytes& bytes);
bool writeTextFile(const std::string& path, const std::string& text);

// The whole content of path; empty when it cannot be read.
Bytes readFileBytes(const std::string& path);
std::string readTextFile(const std::string& path);

bool fileExists(const std::string& path);

}  // namespace slicegraft

#endif
