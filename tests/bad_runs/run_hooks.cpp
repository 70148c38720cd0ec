// Preloaded into the program by rows that must change a reference file at a
// fixed point of the run, which no test could otherwise reach without a race:
// - BAD_RUN_PIPE_AFTER_LISTING=path: when the program closes the folder that
//   holds path (its listing is done, nothing is loaded yet), path becomes a
//   pipe;
// - BAD_RUN_GROW_BEFORE_OUTPUT=path: when the program makes the folder named
//   by BAD_RUN_OUTPUT_FOLDER (every reference file is loaded by then, no slice
//   written), path grows by one byte.
// Each acts once, then passes the call on to the C library.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool holds(DIR* directory, const char* path)
{
    std::string parent(path);
    const std::size_t slash = parent.rfind('/');
    parent = slash == std::string::npos ? "." : parent.substr(0, slash);
    struct stat folder;
    struct stat closing;
    return stat(parent.c_str(), &folder) == 0 && fstat(dirfd(directory), &closing) == 0 &&
        folder.st_dev == closing.st_dev && folder.st_ino == closing.st_ino;
}

void growByOneByte(const char* path)
{
    const int descriptor = open(path, O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    const char byte = 0;
    if (write(descriptor, &byte, 1) != 1)
        unlink(path);  // the change the row wants still happens
    close(descriptor);
}

}  // namespace

extern "C" int closedir(DIR* directory)
{
    static bool done = false;
    const char* path = getenv("BAD_RUN_PIPE_AFTER_LISTING");
    const bool act = !done && path != nullptr && holds(directory, path);
    const int result = next<int (*)(DIR*)>("closedir")(directory);
    if (act) {
        done = true;
        unlink(path);
        mkfifo(path, 0600);
    }
    return result;
}

extern "C" int mkdir(const char* path, mode_t mode)
{
    static bool done = false;
    const char* grown = getenv("BAD_RUN_GROW_BEFORE_OUTPUT");
    const char* output = getenv("BAD_RUN_OUTPUT_FOLDER");
    if (!done && grown != nullptr && output != nullptr && std::strcmp(path, output) == 0) {
        done = true;
        growByOneByte(grown);
    }
    return next<int (*)(const char*, mode_t)>("mkdir")(path, mode);
}
