/*
 * Runs a program in a forked child whose output goes to two files in a scratch folder, then waits
 * for it and reads both files back. Starting the child is a step of its own, so the waiting code
 * sees only a process ID.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

// Exit status of a child that could not become the program.
constexpr int kNotStarted = 127;

// Returns in the parent only, with the child's ID or -1 when fork fails. The child either becomes
// the program or ends with kNotStarted.
pid_t startProgram(const std::vector<std::string>& arguments, const ProgramSetting& setting, int outputFd, int errorFd)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    const int nullFd = open("/dev/null", O_RDONLY);
    dup2(nullFd, 0);
    dup2(outputFd, 1);
    dup2(errorFd, 2);
    // This comes before execv, so a relative argument 0 is looked up from the working folder.
    if (chdir(setting.workingFolder.c_str()) != 0)
        _exit(kNotStarted);
    for (const std::string& variable : setting.environment)
        putenv(const_cast<char*>(variable.c_str()));
    if (setting.addressSpaceLimit > 0) {
        const rlimit limit{setting.addressSpaceLimit, setting.addressSpaceLimit};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(kNotStarted);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(kNotStarted);
}

ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& workingFolder,
                      const std::vector<std::string>& environment, std::size_t addressSpaceLimit)
{
    ProgramRun run;
    const ScratchFolder captured("program_run");
    const std::string outName = captured.file("stdout");
    const std::string errName = captured.file("stderr");
    // O_CLOEXEC closes these descriptors at execv. The copies that dup2 makes on 1 and 2 do not
    // inherit the flag and stay open for the program.
    const int outFd = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t child = outFd >= 0 && errFd >= 0
        ? startProgram(arguments, ProgramSetting{workingFolder, environment, addressSpaceLimit}, outFd, errFd)
        : -1;
    int status = 0;
    // The child > 0 test matters: waitpid with -1 would wait for any child of the test program.
    // Without a started child exitStatus stays at -1.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
    run.standardOutput = readTextFile(outName);
    run.standardError = readTextFile(errName);
    return run;
}

int runShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    // A command the shell cannot find gives 127 from the shell itself, while -1 means that no
    // normal exit took place.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace slicegraft
