#ifndef SLICEGRAFT_TESTS_BAD_RUNS_BAD_RUN_H
#define SLICEGRAFT_TESTS_BAD_RUNS_BAD_RUN_H

// One row of the bad-run table: how to prepare a work folder, what the
// program must print and exit with, and what it may leave in its output
// folder. The rows live in one file per area (the command line, the source
// volume, the reference folder, the reference files, the output); the runner
// in bad_run_test.cpp runs them all.

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/bad_runs/scratch_mount.h"
#include "tests/bad_runs/work_folder.h"

namespace slicegraft {

namespace badruns {

using Arguments = std::vector<std::string>;

constexpr int kNoOutputFolder = -1;  // the output folder must not exist
constexpr int kSomeOutputs = -2;     // at least one file, fewer than the run's slices

// Disk-full runs: 20 slices of 64 x 64 take about 10 KB each, so these sizes
// fill up after a few slices, with the failing save cut in its middle or at
// its very end (the last buffer of the file, written when it is closed).
constexpr int kFullDiskSlices = 20;
constexpr int kFullDiskSide = 64;
constexpr long kKiB = 1024;

// What a row's preparation leaves: the arguments, and what it had to make to
// get there (a mount, a limit on the program's address space), or why the
// row cannot run here.
struct RowSetup {
    WorkFolder& work;
    std::unique_ptr<ScratchMount> mount;
    std::string skipReason;
    std::size_t addressSpaceLimit = 0;  // bytes; 0 for none
    // Added to the program's environment ("NAME=value" each).
    std::vector<std::string> environment;
    // Paths (relative to the work folder) that the row changes on purpose
    // during the run, left out of the check for writes outside the output.
    std::vector<std::string> changedOnPurpose;
    // Put before the program on its command line (a wrapper that runs it).
    std::vector<std::string> runPrefix;

    std::string path(const std::string& relative) const { return work.path(relative); }
    // Has the run hook (run_hooks.cpp) act on the program: variable=value.
    void hookRun(const std::string& variable, const std::string& value);
    // Mounts a tmpfs of its own at the relative path for the run; where the
    // machine gives none, the row is skipped, unless namespacesRequired()
    // (namespace_policy.h), where it fails.
    void mountTmpfs(const std::string& relative, long sizeBytes, bool readOnly);
    // Takes every permission from the file or folder at the relative path, so
    // that the program cannot read it. Root reads everything: as root the
    // program runs under setpriv without the capabilities that override
    // permissions; where that cannot be had, the row is skipped.
    void makeUnreadable(const std::string& relative);
};

// What a run left for a row's own check of the outputs' content.
struct RunResult {
    std::vector<std::string> outputs;  // the output files, sorted by name (so by slice)
    std::string standardError;
};

// Why the outputs are wrong; empty when they are right.
using OutputCheck = std::function<std::string(const RunResult&)>;

struct BadRun {
    const char* name;
    std::function<Arguments(RowSetup&)> prepare;
    int exitStatus;
    // The program's standard error from its first error line to its end, with
    // <UID> for any UID and <NNN> for any slice index; for a refused command
    // line its whole standard error; empty for a run that must not fail.
    std::string errorText;
    // The output folder of the run (its subtree is left out of the comparison
    // of the work folder) and the number of files it must hold.
    const char* outputFolder;
    int outputs;
    // A check of what the outputs hold, beyond being whole files; none when null.
    OutputCheck outputCheck = nullptr;
};

// Rows show by name when a row fails.
inline void PrintTo(const BadRun& row, std::ostream* out)
{
    *out << row.name;
}

// The usual reference series (8 x 8 x 4) and a volume of its size
// (same-geometry mode), and the arguments that convert them into "out".
void writeStandardInputs(RowSetup& setup);
Arguments standardArguments();

// The standard inputs with an 8-bit third file by slice location, which the
// writers refuse amid the series.
void writeInputsRefusedAmidTheSeries(RowSetup& setup);

// The rows of each area.
std::vector<BadRun> commandLineRows();
std::vector<BadRun> sourceVolumeRows();
std::vector<BadRun> niftiSourceRows();
std::vector<BadRun> referenceFolderRows();
std::vector<BadRun> referenceFileRows();
std::vector<BadRun> outputRows();
std::vector<BadRun> previewRows();

}  // namespace badruns

}  // namespace slicegraft

#endif
