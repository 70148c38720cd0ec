// Preloaded into the program by the interrupted-run tests, which must catch
// it in the middle of a save without a race:
// - SAVE_HOOK_STOP_IN_FILE=N: after its first write into the Nth output file
//   it writes, the program prints kStoppedLine on standard error and stops itself
//   (SIGSTOP), that file cut, the ones before it whole;
// - SAVE_HOOK_REFUSE_UNNAMED=1: an open of an unnamed file (O_TMPFILE) fails
//   as on a file system that has none (EOPNOTSUPP).
// Each passes the call on to the C library.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char kStoppedLine[] = "\nsave hook: stopped in a save\n";

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool opensUnnamedFile(int flags)
{
    return (flags & O_TMPFILE) == O_TMPFILE;
}

bool refusesUnnamedFiles()
{
    const char* refuse = getenv("SAVE_HOOK_REFUSE_UNNAMED");
    return refuse != nullptr && std::strcmp(refuse, "1") == 0;
}

// The program writes no regular file but its output files: each new one
// written to is the next output file.
void stopInTheChosenFile(int descriptor)
{
    static int stopAt = -1;
    static int files = 0;
    static dev_t lastDevice = 0;
    static ino_t lastInode = 0;
    if (stopAt < 0) {
        const char* chosen = getenv("SAVE_HOOK_STOP_IN_FILE");
        stopAt = chosen != nullptr ? atoi(chosen) : 0;
    }
    struct stat status;
    if (stopAt == 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    if (files > 0 && status.st_dev == lastDevice && status.st_ino == lastInode)
        return;
    lastDevice = status.st_dev;
    lastInode = status.st_ino;
    if (++files != stopAt)
        return;
    next<ssize_t (*)(int, const void*, size_t)>("write")(STDERR_FILENO, kStoppedLine, sizeof kStoppedLine - 1);
    raise(SIGSTOP);
}

int openWith(const char* name, const char* path, int flags, mode_t mode)
{
    if (opensUnnamedFile(flags) && refusesUnnamedFiles()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return next<int (*)(const char*, int, ...)>(name)(path, flags, mode);
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) != 0 || opensUnnamedFile(flags) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" ssize_t write(int descriptor, const void* bytes, size_t count)
{
    const ssize_t written = next<ssize_t (*)(int, const void*, size_t)>("write")(descriptor, bytes, count);
    if (written > 0)
        stopInTheChosenFile(descriptor);
    return written;
}

extern "C" int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openWith("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openWith("open64", path, flags, mode);
}
