#ifndef SLICEGRAFT_TESTS_E2E_PEER_TOOLS_H
#define SLICEGRAFT_TESTS_E2E_PEER_TOOLS_H

#include <set>
#include <string>

#include "tests/support/file_contents.h"

namespace slicegraft {

// The independent DICOM tools that check the program's output.

// True when the command is on the PATH.
bool haveTool(const char* name);

// The error lines dciodvfy reports for a file (its report kept in report),
// without the parts that name values of that one file. The validator must
// name iod, the object it checked against, before anything else.
std::set<std::string> validatorErrors(const std::string& file, const std::string& report,
                                      const std::string& iod = "CTImage");

// Shell quoting of one word.
std::string quoted(const std::string& word);

}  // namespace slicegraft

#endif
