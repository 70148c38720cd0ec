// slicegraft_bench_runner: the measuring half of the benchmark.
//
//   slicegraft_bench_runner time REPS [--setup SHELL_COMMAND] -- PROGRAM ARGS...
//       Runs PROGRAM REPS times (its standard output and error to /dev/null),
//       SHELL_COMMAND untimed before each run, and prints one line:
//       "median_s min_s max_s peak_rss_kb median_cpu_s" (the peak is the largest
//       of the runs, from the kernel's accounting of the child; cpu is user +
//       system time, less disturbed than the clock by other work on the machine).
//   slicegraft_bench_runner write FOLDER COUNT TOTAL_BYTES
//       Writes TOTAL_BYTES split over COUNT new files in FOLDER, one write each:
//       the output side of the floor of a run that writes COUNT files.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "Usage:\n"
    "  slicegraft_bench_runner time REPS [--setup SHELL_COMMAND] -- PROGRAM ARGS...\n"
    "  slicegraft_bench_runner write FOLDER COUNT TOTAL_BYTES\n";

struct RunResult {
    bool ok = false;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    long peakRssKb = 0;
};

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

bool runShell(const std::string& command)
{
    if (command.empty()) return true;
    return std::system(command.c_str()) == 0;
}

// fork, exec with both output streams on /dev/null, wait4 for the child's own
// resource usage; the clock spans fork to reaped child.
RunResult runOnce(char* const* argv)
{
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return result;
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    pid_t waited;
    do {
        waited = wait4(child, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    const auto end = std::chrono::steady_clock::now();
    if (waited != child) return result;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.seconds = std::chrono::duration<double>(end - start).count();
    result.peakRssKb = usage.ru_maxrss;
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

int timeCommand(int argc, char** argv)
{
    if (argc < 5) return usage();
    const int reps = std::atoi(argv[2]);
    if (reps < 1) return usage();
    int next = 3;
    std::string setup;
    if (std::strcmp(argv[next], "--setup") == 0) {
        if (next + 1 >= argc) return usage();
        setup = argv[next + 1];
        next += 2;
    }
    if (next >= argc || std::strcmp(argv[next], "--") != 0 || next + 1 >= argc) return usage();
    char* const* program = argv + next + 1;

    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    long peakRssKb = 0;
    for (int r = 0; r < reps; ++r) {
        if (!runShell(setup)) {
            std::fprintf(stderr, "slicegraft_bench_runner: setup failed: %s\n", setup.c_str());
            return 1;
        }
        const RunResult result = runOnce(program);
        if (!result.ok) {
            std::fprintf(stderr, "slicegraft_bench_runner: %s failed\n", program[0]);
            return 1;
        }
        seconds.push_back(result.seconds);
        cpuSeconds.push_back(result.cpuSeconds);
        peakRssKb = std::max(peakRssKb, result.peakRssKb);
    }
    const auto extremes = std::minmax_element(seconds.begin(), seconds.end());
    std::printf("%.4f %.4f %.4f %ld %.4f\n", median(seconds), *extremes.first, *extremes.second, peakRssKb,
                median(cpuSeconds));
    return 0;
}

bool writeWhole(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

int writeFiles(int argc, char** argv)
{
    if (argc != 5) return usage();
    const std::string folder = argv[2];
    const long count = std::atol(argv[3]);
    const long long total = std::atoll(argv[4]);
    if (count < 1 || total < 0) return usage();
    const std::size_t each = static_cast<std::size_t>(total / count);
    const long remainder = static_cast<long>(total % count);

    mkdir(folder.c_str(), 0755);
    std::vector<char> bytes(each + 1, 'x');
    for (long i = 0; i < count; ++i) {
        const std::string path = folder + "/" + std::to_string(i) + ".dcm";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::size_t length = each + (i < remainder ? 1 : 0);
        const bool ok = fd >= 0 && writeWhole(fd, bytes.data(), length);
        if (fd >= 0 && close(fd) != 0) return 1;
        if (!ok) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "time") == 0) return timeCommand(argc, argv);
    if (std::strcmp(argv[1], "write") == 0) return writeFiles(argc, argv);
    return usage();
}
