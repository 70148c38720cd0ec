#ifndef SLICEGRAFT_TESTS_E2E_PROGRAM_RUN_H
#define SLICEGRAFT_TESTS_E2E_PROGRAM_RUN_H

#include <cstddef>
#include <string>
#include <vector>

// What a finished child process left behind.
struct ProgramRun {
    int exitStatus = -1;   // -1 when it did not exit normally
    std::string standardOutput;
    std::string standardError;
};

// Runs program with arguments (argument 0 included) in workingFolder, with no
// standard input and with environment ("NAME=value" each) added to the test's
// own, and waits for it. An addressSpaceLimit above 0 limits the child's
// address space (RLIMIT_AS) to that many bytes.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& workingFolder = ".",
                      const std::vector<std::string>& environment = {}, std::size_t addressSpaceLimit = 0);

// Runs a shell command line; its exit status, or -1.
int runShell(const std::string& command);

#endif
