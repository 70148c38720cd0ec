#ifndef SLICEGRAFT_TESTS_SUPPORT_PROGRAM_RUN_H
#define SLICEGRAFT_TESTS_SUPPORT_PROGRAM_RUN_H

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace slicegraft {

// What a finished child process left behind.
struct ProgramRun {
    int exitStatus = -1;  // -1 when it did not exit normally
    std::string standardOutput;
    std::string standardError;
};

// Where and how a child runs: in workingFolder, with no standard input, with
// environment ("NAME=value" each) added to the test's own, and, for an
// addressSpaceLimit above 0, its address space (RLIMIT_AS) limited to that
// many bytes.
struct ProgramSetting {
    std::string workingFolder = ".";
    std::vector<std::string> environment;
    std::size_t addressSpaceLimit = 0;
};

// Starts program with arguments (argument 0 included), its standard output
// and error on the descriptors given; the child's id, or -1. The caller waits.
pid_t startProgram(const std::vector<std::string>& arguments, const ProgramSetting& setting, int outputFd, int errorFd);

// Runs program with arguments (argument 0 included) as startProgram does and
// waits for it.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& workingFolder = ".",
                      const std::vector<std::string>& environment = {}, std::size_t addressSpaceLimit = 0);

// Runs a shell command line; its exit status, or -1.
int runShell(const std::string& command);

}  // namespace slicegraft

#endif
