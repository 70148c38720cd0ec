#ifndef SLICEGRAFT_APP_CONVERSION_DRIVER_H
#define SLICEGRAFT_APP_CONVERSION_DRIVER_H

#include "reference/skipped_files.h"

namespace slicegraft {

// Exit statuses of a run.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // the run ended with an error line
constexpr int kExitUsage = 2;    // the command line was refused

// Runs one conversion from the process's arguments and returns its exit
// status. No exception leaves it: one that ends the run (memory running out
// anywhere, in the toolkit as well) gives one error line and kExitFailure.
int runConversion(int argc, const char* const* argv) noexcept;

// The lines that say how many reference files (and subfolders) were skipped
// and why, one per reason; nothing when none was.
void printSkippedFiles(const SkippedFiles& skipped);

}  // namespace slicegraft

#endif
