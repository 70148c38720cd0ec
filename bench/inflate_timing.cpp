// The benchmark's inflate timing: a gzip file decompressed whole, member after
// member, through zlib's inflate and through ISA-L's, REPS times each; prints
// "zlib SECONDS", "isal SECONDS" (the medians of the CPU time, user + system,
// the file read into memory first) and the decompressed size.
//   slicegraft_inflate_timing FILE [REPS]
#include <isa-l/igzip_lib.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Size of the output buffer, which each inflate call overwrites from the start: only the byte
// count is kept, so memory use does not grow with the decompressed size.
constexpr std::size_t kOutputBytes = std::size_t{1} << 20;

// CPU time of the whole process so far, so only the difference between two calls means anything.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The decompressed bytes, or -1 when zlib refuses the data.
long long inflateWithZlib(std::vector<unsigned char>& input, std::vector<unsigned char>& output)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // wrapper.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return -1;
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(input.size());
    long long total = 0;
    int code = Z_OK;
    // A member's end stops the loop only when fewer than 2 bytes remain, too few for another gzip
    // magic number; a single trailing byte is therefore ignored. Input that ends inside a member
    // leaves inflate unable to progress, and its Z_BUF_ERROR turns the total into -1.
    while (code != Z_STREAM_END || stream.avail_in >= 2) {
        // The reset prepares for the next member's header but keeps next_in and avail_in, so
        // reading goes on where the last member ended.
        if (code == Z_STREAM_END && inflateReset(&stream) != Z_OK)
            break;
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        code = inflate(&stream, Z_NO_FLUSH);
        total += static_cast<long long>(output.size() - stream.avail_out);
        if (code != Z_OK && code != Z_STREAM_END) {
            total = -1;
            break;
        }
    }
    inflateEnd(&stream);
    return total;
}

long long inflateWithIsal(std::vector<unsigned char>& input, std::vector<unsigned char>& output)
{
    inflate_state state;
    isal_inflate_init(&state);
    state.crc_flag = ISAL_GZIP;
    state.next_in = input.data();
    state.avail_in = static_cast<std::uint32_t>(input.size());
    long long total = 0;
    for (;;) {
        state.next_out = output.data();
        state.avail_out = static_cast<std::uint32_t>(output.size());
        if (isal_inflate(&state) != ISAL_DECOMP_OK)
            return -1;
        total += static_cast<long long>(output.size() - state.avail_out);
        // The same end rule as in inflateWithZlib, so that both totals cover the same members.
        if (state.block_state == ISAL_BLOCK_FINISH) {
            if (state.avail_in < 2)
                return total;
            isal_inflate_reset(&state);
            state.crc_flag = ISAL_GZIP;
        }
    }
}

// Needs reps of at least 1, because the median is read from the sorted times without an emptiness
// check. For an even count it is the upper middle value: 4 runs give index 2, the third smallest.
// bytes keeps the result of the last run.
template <class Inflate> double medianSeconds(Inflate inflateOnce, int reps, long long& bytes)
{
    std::vector<double> seconds;
    for (int i = 0; i < reps; ++i) {
        const double start = cpuSeconds();
        bytes = inflateOnce();
        seconds.push_back(cpuSeconds() - start);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: slicegraft_inflate_timing FILE [REPS]\n");
        return 2;
    }
    // Text that is not a number becomes 0 in atoi and is raised to 1, which keeps medianSeconds'
    // precondition.
    const int reps = argc == 3 ? std::max(1, std::atoi(argv[2])) : 3;
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> output(kOutputBytes);
    long long zlibBytes = 0;
    long long isalBytes = 0;
    const double zlibSeconds = medianSeconds([&] { return inflateWithZlib(input, output); }, reps, zlibBytes);
    const double isalSeconds = medianSeconds([&] { return inflateWithIsal(input, output); }, reps, isalBytes);
    // The sign is tested separately because two failures would both be -1 and compare equal.
    if (zlibBytes < 0 || isalBytes != zlibBytes) {
        std::fprintf(stderr, "the two inflates disagree: zlib %lld bytes, ISA-L %lld\n", zlibBytes, isalBytes);
        return 1;
    }
    std::printf("zlib %.4f\nisal %.4f\nbytes %lld\n", zlibSeconds, isalSeconds, zlibBytes);
    return 0;
}
