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
//   slicegraft_bench_runner volume BASE int16|float NX NY NZ VX VY VZ [--no-nifti] [--grid X0 Y0 Z0]
//       Writes a CT-like volume (air around an elliptic body of soft tissue
//       with noise and a ring of bone) as the Analyze pair BASE.hdr/BASE.img
//       and, unless --no-nifti, with the same elements as the NIfTI-1 file
//       BASE.nii (voxel size VX VY VZ mm, for the peers that read NIfTI), a
//       slice at a time: any size, in little memory. With --grid, also as
//       BASE.grid.nii, placed by its sform on the grid of an axial reference
//       series of NX columns and NY rows whose first file lies at X0 Y0 Z0
//       (LPS mm), VX VY VZ apart, and stored as dcm2niix stores that grid
//       (rows from the last): the same anatomy, voxel for pixel, as the
//       Analyze pair in same-geometry mode.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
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
    "  slicegraft_bench_runner write FOLDER COUNT TOTAL_BYTES\n"
    "  slicegraft_bench_runner volume BASE int16|float NX NY NZ VX VY VZ [--no-nifti] [--grid X0 Y0 Z0]\n";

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
    if (command.empty())
        return true;
    return std::system(command.c_str()) == 0;
}

// fork, exec with both output streams on /dev/null, wait4 for the child's own
// resource usage; the clock spans fork to reaped child.
RunResult runOnce(char* const* argv)
{
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return result;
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
    if (waited != child)
        return result;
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
    if (argc < 5)
        return usage();
    const int reps = std::atoi(argv[2]);
    if (reps < 1)
        return usage();
    int next = 3;
    std::string setup;
    if (std::strcmp(argv[next], "--setup") == 0) {
        if (next + 1 >= argc)
            return usage();
        setup = argv[next + 1];
        next += 2;
    }
    if (next >= argc || std::strcmp(argv[next], "--") != 0 || next + 1 >= argc)
        return usage();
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
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

int writeFiles(int argc, char** argv)
{
    if (argc != 5)
        return usage();
    const std::string folder = argv[2];
    const long count = std::atol(argv[3]);
    const long long total = std::atoll(argv[4]);
    if (count < 1 || total < 0)
        return usage();
    const std::size_t each = static_cast<std::size_t>(total / count);
    const long remainder = static_cast<long>(total % count);

    mkdir(folder.c_str(), 0755);
    std::vector<char> bytes(each + 1, 'x');
    for (long i = 0; i < count; ++i) {
        const std::string path = folder + "/" + std::to_string(i) + ".dcm";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::size_t length = each + (i < remainder ? 1 : 0);
        const bool ok = fd >= 0 && writeWhole(fd, bytes.data(), length);
        if (fd >= 0 && close(fd) != 0)
            return 1;
        if (!ok)
            return 1;
    }
    return 0;
}

// The header fields the volume writer fills (offsets of the Analyze 7.5 and
// NIfTI-1 layouts, which share them); every other byte is zero.
constexpr std::size_t kHeaderBytes = 348;
constexpr std::size_t kNiftiDataOffset = 352;  // the header and four bytes of extension flags
constexpr std::size_t kSizeofHdrAt = 0, kExtentsAt = 32, kRegularAt = 38, kDimAt = 40, kDatatypeAt = 70, kBitpixAt = 72,
                      kPixdimAt = 76, kVoxOffsetAt = 108, kSformCodeAt = 254, kSrowAt = 280, kMagicAt = 344;
constexpr std::int16_t kInt16Type = 4, kFloatType = 16;
constexpr std::int16_t kScannerAnatomical = 1;

template <typename T> void put(std::vector<unsigned char>& header, std::size_t at, T value)
{
    std::memcpy(header.data() + at, &value, sizeof value);
}

// Where a NIfTI file's sform puts voxel (a, b, c), RAS mm: srow[r] . (a, b, c, 1).
struct Sform {
    float srow[3][4] = {};
};

// The sform of the peers' files: the voxel size along the axes, from 0.
Sform scaledSform(const float size[3])
{
    Sform sform;
    for (int k = 0; k < 3; ++k)
        sform.srow[k][k] = size[k];
    return sform;
}

// The sform of an axial reference's grid stored rows from the last: voxel
// (a, b, c) at LPS (x0 + a vx, y0 + (ny - 1 - b) vy, z0 + c vz); RAS negates
// x and y.
Sform gridSform(const float size[3], const int dims[3], const double first[3])
{
    Sform sform;
    sform.srow[0][0] = -size[0];
    sform.srow[0][3] = static_cast<float>(-first[0]);
    sform.srow[1][1] = size[1];
    sform.srow[1][3] = static_cast<float>(-first[1] - (dims[1] - 1) * static_cast<double>(size[1]));
    sform.srow[2][2] = size[2];
    sform.srow[2][3] = static_cast<float>(first[2]);
    return sform;
}

std::vector<unsigned char> volumeHeader(bool nifti, std::int16_t datatype, const int dims[3], const float size[3],
                                        const Sform& sform = Sform())
{
    std::vector<unsigned char> header(nifti ? kNiftiDataOffset : kHeaderBytes, 0);
    put<std::int32_t>(header, kSizeofHdrAt, static_cast<std::int32_t>(kHeaderBytes));
    put<std::int16_t>(header, kDimAt, 3);
    for (int k = 0; k < 3; ++k) {
        put<std::int16_t>(header, kDimAt + 2 * (k + 1), static_cast<std::int16_t>(dims[k]));
        put<float>(header, kPixdimAt + 4 * (k + 1), size[k]);
    }
    put<std::int16_t>(header, kDimAt + 8, 1);
    put<std::int16_t>(header, kDatatypeAt, datatype);
    put<std::int16_t>(header, kBitpixAt, datatype == kFloatType ? 32 : 16);
    if (!nifti) {
        put<std::int32_t>(header, kExtentsAt, 16384);
        header[kRegularAt] = 'r';
        return header;
    }
    put<float>(header, kPixdimAt, 1.0f);
    put<float>(header, kVoxOffsetAt, static_cast<float>(kNiftiDataOffset));
    put<std::int16_t>(header, kSformCodeAt, kScannerAnatomical);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            put<float>(header, kSrowAt + 16 * r + 4 * c, sform.srow[r][c]);
    std::memcpy(header.data() + kMagicAt, "n+1", 4);
    return header;
}

// A CT-like value at (x, y, z): -1000 (air) outside an ellipse filling most
// of the slice, bone (about 1200) in a ring at its edge, soft tissue (about
// 40) within, each with noise from a hash of the position.
double ctValue(int x, int y, int z, const int dims[3])
{
    const double u = (x + 0.5) / dims[0] * 2.0 - 1.0;
    const double v = (y + 0.5) / dims[1] * 2.0 - 1.0;
    const double r = u * u / 0.81 + v * v / 0.64;
    std::uint32_t hash = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
        static_cast<std::uint32_t>(z) * 83492791u;
    hash ^= hash >> 13;
    hash *= 0x5bd1e995u;
    hash ^= hash >> 15;
    const double noise = static_cast<double>(hash % 2001) / 1000.0 - 1.0;
    if (r > 1.0)
        return -1000.0 + 20.0 * noise;
    if (r > 0.85)
        return 1200.0 + 150.0 * noise;
    return 40.0 + 60.0 * noise;
}

int writeVolume(int argc, char** argv)
{
    if (argc < 10)
        return usage();
    bool withNifti = true;
    bool withGrid = false;
    double first[3] = {0.0, 0.0, 0.0};
    for (int i = 10; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-nifti") == 0) {
            withNifti = false;
        } else if (std::strcmp(argv[i], "--grid") == 0 && i + 3 < argc) {
            withGrid = true;
            for (int k = 0; k < 3; ++k)
                first[k] = std::atof(argv[++i]);
        } else {
            return usage();
        }
    }
    const std::string base = argv[2];
    const std::string type = argv[3];
    if (type != "int16" && type != "float")
        return usage();
    const std::int16_t datatype = type == "float" ? kFloatType : kInt16Type;
    int dims[3];
    float size[3];
    for (int k = 0; k < 3; ++k) {
        dims[k] = std::atoi(argv[4 + k]);
        size[k] = static_cast<float>(std::atof(argv[7 + k]));
        if (dims[k] < 1 || dims[k] > 32767 || !(size[k] > 0))
            return usage();
    }
    const std::vector<unsigned char> analyze = volumeHeader(false, datatype, dims, size);
    const std::vector<unsigned char> nifti = volumeHeader(true, datatype, dims, size, scaledSform(size));
    const std::vector<unsigned char> onGrid = volumeHeader(true, datatype, dims, size, gridSform(size, dims, first));
    const int header = open((base + ".hdr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int image = open((base + ".img").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int single = withNifti ? open((base + ".nii").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    const int grid = withGrid ? open((base + ".grid.nii").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    bool ok = header >= 0 && image >= 0 && (!withNifti || single >= 0) && (!withGrid || grid >= 0) &&
        writeWhole(header, reinterpret_cast<const char*>(analyze.data()), analyze.size()) &&
        (!withNifti || writeWhole(single, reinterpret_cast<const char*>(nifti.data()), nifti.size())) &&
        (!withGrid || writeWhole(grid, reinterpret_cast<const char*>(onGrid.data()), onGrid.size()));
    const std::size_t width = datatype == kFloatType ? 4 : 2;
    const std::size_t rowBytes = static_cast<std::size_t>(dims[0]) * width;
    std::vector<char> slice(rowBytes * dims[1]);
    std::vector<char> reversed(withGrid ? slice.size() : 0);
    for (int z = 0; ok && z < dims[2]; ++z) {
        for (int y = 0; y < dims[1]; ++y) {
            for (int x = 0; x < dims[0]; ++x) {
                const double value = ctValue(x, y, z, dims);
                char* at = slice.data() + (static_cast<std::size_t>(y) * dims[0] + x) * width;
                if (datatype == kFloatType) {
                    const float element = static_cast<float>(value + 0.25);
                    std::memcpy(at, &element, sizeof element);
                } else {
                    const auto element = static_cast<std::int16_t>(value);
                    std::memcpy(at, &element, sizeof element);
                }
            }
        }
        for (int y = 0; withGrid && y < dims[1]; ++y)
            std::memcpy(reversed.data() + rowBytes * (dims[1] - 1 - y), slice.data() + rowBytes * y, rowBytes);
        ok = writeWhole(image, slice.data(), slice.size()) &&
            (!withNifti || writeWhole(single, slice.data(), slice.size())) &&
            (!withGrid || writeWhole(grid, reversed.data(), reversed.size()));
    }
    for (int fd : {header, image, single, grid})
        if (fd >= 0 && close(fd) != 0)
            ok = false;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    if (std::strcmp(argv[1], "time") == 0)
        return timeCommand(argc, argv);
    if (std::strcmp(argv[1], "write") == 0)
        return writeFiles(argc, argv);
    if (std::strcmp(argv[1], "volume") == 0)
        return writeVolume(argc, argv);
    return usage();
}
