#ifndef SLICEGRAFT_TESTS_BAD_RUNS_OUTPUT_CHECKS_H
#define SLICEGRAFT_TESTS_BAD_RUNS_OUTPUT_CHECKS_H

#include <string>
#include <vector>

namespace slicegraft {

// The regular files of folder, sorted by name; none when it does not exist.
std::vector<std::string> filesIn(const std::string& folder);

// Why a file would mislead a reader into taking it for a good output slice;
// empty for a whole one: named NNN_<SOP Instance UID>.dcm, loaded by the
// toolkit with every value, its meta header naming the same instance, and
// pixel data of VR OW and of exactly Rows x Columns words.
std::string misleadingOutput(const std::string& file);

}  // namespace slicegraft

#endif
