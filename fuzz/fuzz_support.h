#ifndef SLICEGRAFT_FUZZ_FUZZ_SUPPORT_H
#define SLICEGRAFT_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace slicegraft {

// A scratch folder of this process, made on first use and removed at exit.
// Under TMPDIR when it is set.
const std::string& scratchFolder();

// Replaces the file at path with exactly these bytes; false when it cannot.
bool writeWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Removes everything inside folder and makes sure that it exists.
void emptyFolder(const std::string& folder);

// The pieces of the input between separator bytes; an empty input has none,
// and a trailing separator ends the last piece rather than starting another.
std::vector<std::string> splitInput(const std::uint8_t* data, std::size_t size, char separator);

// Aborts with the rule's text when condition is false: the fuzzer takes the
// abort for a finding, and the replaying test for a failure.
void requireThat(bool condition, const char* rule);

// Turns the toolkit's logger off (once): its warnings about hostile files
// would drown the fuzzer's own lines.
void silenceToolkitLog();

}  // namespace slicegraft

#endif
