#ifndef SLICEGRAFT_COMMON_INTERRUPTION_CLEANUP_H
#define SLICEGRAFT_COMMON_INTERRUPTION_CLEANUP_H

#include <string>

namespace slicegraft {

// An interrupted run (SIGINT, SIGTERM) removes the output file it is writing
// under its temporary name (an unnamed one needs no removing: it goes with
// the process), and then ends by that same signal, so that its parent sees it
// killed by the signal (a shell reports 128 + signal).

// Installs the handlers; called once, before the first output file.
void installInterruptionCleanup();

// While it lives, path is the file that an interruption removes. The path
// must outlive this object and is not copied: the handler only reads it.
class PendingOutputFile {
public:
    explicit PendingOutputFile(const std::string& path);
    ~PendingOutputFile();
    PendingOutputFile(const PendingOutputFile&) = delete;
    PendingOutputFile& operator=(const PendingOutputFile&) = delete;
};

}  // namespace slicegraft

#endif
