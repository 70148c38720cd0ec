// The handlers run in a child process, which the signal ends.

#include "common/interruption_cleanup.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/in_memory_reference.h"

namespace slicegraft {

namespace {

// Exit status of a child whose body ran to its end, which tells a survived signal from a death by
// it.
constexpr int kChildCarriedOn = 3;

// Runs body in a child process and returns its wait status.
template <typename Body> int inChild(Body body)
{
    const pid_t child = fork();
    if (child == 0) {
        body();
        // _exit skips the exit handlers and buffered output copied from the parent, and keeps the
        // child from running on into the remaining tests.
        _exit(kChildCarriedOn);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(InterruptionCleanup, RemovesThePendingFileAndEndsByTheSignal)
{
    for (int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        const std::string pending = freshFolder("interrupted") + "/.000_1.2.dcm.part";
        // The unnamed stream is destroyed at the end of this statement, so the text is written and
        // the file closed before the fork.
        std::ofstream(pending) << "half a file";
        const int status = inChild([&] {
            installInterruptionCleanup();
            const PendingOutputFile mark(pending);
            raise(signalNumber);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_FALSE(std::filesystem::exists(pending));
    }
}

TEST(InterruptionCleanup, LeavesFilesAloneOnceTheyAreNoLongerPending)
{
    const std::string saved = freshFolder("interrupted") + "/000_1.2.dcm";
    std::ofstream(saved) << "a whole file";
    const int status = inChild([&] {
        installInterruptionCleanup();
        {
            // The inner scope ends before the raise: the destructor has by then withdrawn the
            // path, so the handler finds null and unlinks nothing.
            const PendingOutputFile mark(saved);
        }
        raise(SIGTERM);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(std::filesystem::exists(saved));
}

TEST(InterruptionCleanup, KeepsASignalIgnoredFromTheStartIgnored)
{
    const int status = inChild([] {
        // Set in the child only, so the test process keeps its own handling, and before the
        // installation, which must find SIG_IGN already in place.
        signal(SIGINT, SIG_IGN);
        installInterruptionCleanup();
        raise(SIGINT);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), kChildCarriedOn);
}

}  // namespace

}  // namespace slicegraft
