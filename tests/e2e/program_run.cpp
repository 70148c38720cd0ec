/*
 * Starts a program as a child process, lets it write into two temporary files, and gathers its
 * exit status and both texts once it has ended. With files instead of pipes the child cannot block
 * on a full pipe while the parent waits. Shell commands go through std::system and give back their
 * status alone.
 */
#include "tests/e2e/program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& workingFolder,
                      const std::vector<std::string>& environment, std::size_t addressSpaceLimit)
{
    ProgramRun run;
    char outName[] = "/tmp/slicegraft_out_XXXXXX";
    char errName[] = "/tmp/slicegraft_err_XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    const pid_t child = fork();
    // The child must leave this block through execv or _exit; otherwise a second copy of the test
    // program would run on. _exit also skips the exit handlers and stream buffers inherited from
    // the parent.
    if (child == 0) {
        const int nullFd = open("/dev/null", O_RDONLY);
        dup2(nullFd, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (chdir(workingFolder.c_str()) != 0)
            _exit(127);
        // putenv keeps the pointer it is given, so the strings must live until execv; the caller's
        // vector sees to that.
        for (const std::string& variable : environment)
            putenv(const_cast<char*>(variable.c_str()));
        if (addressSpaceLimit > 0) {
            const rlimit limit{addressSpaceLimit, addressSpaceLimit};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(127);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // A child ended by a signal fails WIFEXITED and leaves exitStatus at -1.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    close(outFd);
    close(errFd);
    run.standardOutput = readWhole(outName);
    run.standardError = readWhole(errName);
    unlink(outName);
    unlink(errName);
    return run;
}

int runShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
