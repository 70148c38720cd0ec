#include "common/interruption_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace slicegraft {

namespace {

// The handler may run between any two instructions of the program, so it
// only reads this pointer, which is published and withdrawn atomically.
std::atomic<const char*> pendingPath{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "the signal handler may only use a lock-free atomic");

constexpr int kHandledSignals[] = {SIGINT, SIGTERM};
constexpr int kShellSignalBase = 128;

// Only async-signal-safe calls: unlink, sigaction, sigprocmask, raise, _exit.
extern "C" void removePendingFileAndEnd(int signalNumber)
{
    const char* path = pendingPath.exchange(nullptr);
    if (path != nullptr)
        unlink(path);
    struct sigaction byDefault { };
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signalNumber, &byDefault, nullptr);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signalNumber);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
    raise(signalNumber);
    // Not reached when the default action ends the process.
    _exit(kShellSignalBase + signalNumber);
}

}  // namespace

void installInterruptionCleanup()
{
    struct sigaction action { };
    action.sa_handler = removePendingFileAndEnd;
    // One handler at a time: the second signal waits until the first has
    // ended the process.
    sigemptyset(&action.sa_mask);
    for (int handled : kHandledSignals)
        sigaddset(&action.sa_mask, handled);
    for (int handled : kHandledSignals) {
        // A signal ignored from the start (a job started in the background by
        // a script ignores SIGINT) stays ignored.
        struct sigaction current { };
        if (sigaction(handled, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        sigaction(handled, &action, nullptr);
    }
}

PendingOutputFile::PendingOutputFile(const std::string& path)
{
    pendingPath.store(path.c_str());
}

PendingOutputFile::~PendingOutputFile()
{
    pendingPath.store(nullptr);
}

}  // namespace slicegraft
