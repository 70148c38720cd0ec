/*
 * Builds command lines that run a program on a small tmpfs in its own mount namespace and save
 * what it wrote. The constructor makes the mount point, finds unshare and tries one mount, which
 * settles mounted(). The tmpfs vanishes when the command ends, so the script inside first copies
 * its contents to kept_, and bringBack() later moves them onto the mount point.
 */
#include "tests/bad_runs/scratch_mount.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/program_run.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

constexpr const char* kShell = "/bin/sh";
// The wrapper's status when the mount or the copy fails, so that a row never
// takes it for the program's.
constexpr int kWrapperFailed = 125;
constexpr const char* kAsUserVariable = "SLICEGRAFT_MOUNT_AS_USER";

// Mounts the tmpfs at $1 with the options $3, runs the rest, copies what the
// tmpfs holds into $2, and ends with the program's status.
std::string aroundScript()
{
    const std::string failed = " || exit " + std::to_string(kWrapperFailed) + "\n";
    // Once shift has dropped the three settings, "$@" is the program with its arguments. The
    // status is saved at once because mkdir and cp overwrite $?. mkdir has no -p, so a kept folder
    // left by an earlier run ends in 125 instead of mixing with this one.
    return "point=$1 kept=$2 options=$3; shift 3\n"
           "mount -t tmpfs -o \"$options\" tmpfs \"$point\"" +
        failed +
        "\"$@\"; status=$?\n"
        "mkdir \"$kept\" && cp -a \"$point/.\" \"$kept/\"" +
        failed + "exit $status\n";
}

// Returns the first executable match in PATH order, or an empty string, which the constructor
// reports as not installed.
std::string onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + program;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::string();
}

}  // namespace

ScratchMount::ScratchMount(const std::string& mountPoint, long sizeBytes, bool readOnly)
    : mountPoint_(mountPoint), kept_(mountPoint + ".kept"),
      options_("size=" + std::to_string(sizeBytes) + ",mode=0755,nosuid,nodev,noexec" + (readOnly ? ",ro" : "")),
      unshare_(onPath("unshare"))
{
    std::error_code error;
    fs::create_directories(mountPoint, error);
    if (error) {
        why_ = "cannot make " + mountPoint + ": " + error.message();
        return;
    }
    if (unshare_.empty()) {
        why_ = "unshare is not installed";
        return;
    }
    // The same mount once, with nothing run in it.
    std::vector<std::string> probe = inNamespace("mount -t tmpfs -o \"$1\" tmpfs \"$0\"");
    // After sh -c and the script, the first word becomes $0 and the second $1, so the mount point
    // goes before the options.
    probe.push_back(mountPoint_);
    probe.push_back(options_);
    const ProgramRun run = runProgram(probe);
    if (run.exitStatus != 0) {
        why_ = "unshare cannot mount a tmpfs here: " + run.standardError;
        return;
    }
    mounted_ = true;
}

bool ScratchMount::asUserForced()
{
    const char* forced = std::getenv(kAsUserVariable);
    return forced != nullptr && std::string(forced) == "1";
}

std::vector<std::string> ScratchMount::inNamespace(const std::string& script) const
{
    std::vector<std::string> command = {unshare_};
    command.push_back(geteuid() == 0 && !asUserForced() ? "-m" : "-rm");
    command.insert(command.end(), {kShell, "-c", script});
    return command;
}

std::vector<std::string> ScratchMount::around(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> command = inNamespace(aroundScript());
    // Here "sh" fills $0, so the next three words land in $1 to $3, as aroundScript() expects.
    command.insert(command.end(), {"sh", mountPoint_, kept_, options_});
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

bool ScratchMount::bringBack() const
{
    std::error_code error;
    // Without a kept_ folder the result is false and the iterator starts at its end, so nothing is
    // moved.
    bool all = fs::is_directory(kept_, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(kept_, error)) {
        std::error_code moved;
        fs::rename(entry.path(), fs::path(mountPoint_) / entry.path().filename(), moved);
        all = all && !moved;
    }
    fs::remove_all(kept_, error);
    return all && !error;
}

}  // namespace slicegraft
