#include "volume/parallel_populate.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <exception>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Smaller buffers gain less than the threads cost.
constexpr std::size_t kSmallestPopulatedBuffer = std::size_t{16} << 20;
// Pieces are whole huge pages, so that no two threads share one.
constexpr std::size_t kPieceAlignment = std::size_t{2} << 20;
constexpr unsigned kMaxThreads = 8;

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
void populate(std::uintptr_t first, std::uintptr_t end)
{
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}
#endif

}  // namespace

void populateInParallel(void* buffer, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (buffer == nullptr || bytes < kSmallestPopulatedBuffer) return;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return;
    // madvise takes whole pages: the pages that lie wholly inside the buffer.
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end <= first) return;

    const unsigned threadCount = std::max(1u, std::min(kMaxThreads, std::thread::hardware_concurrency()));
    const std::uintptr_t span = end - first;
    const std::uintptr_t piece = (span / threadCount + kPieceAlignment - 1) / kPieceAlignment * kPieceAlignment;

    // Every helper waits until all are started: populating holds the
    // process's memory map for reading, and starting a thread (its stack is a
    // new mapping) would wait for that. This thread takes the first piece; a
    // thread that cannot be started leaves its piece to the first use.
    std::mutex mutex;
    std::condition_variable started;
    bool go = false;
    auto helper = [&](std::uintptr_t from, std::uintptr_t to) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            started.wait(lock, [&] { return go; });
        }
        populate(from, to);
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threadCount; ++t) {
        const std::uintptr_t from = first + std::min(span, piece * t);
        const std::uintptr_t to = first + std::min(span, piece * (t + 1));
        if (from >= to) break;
        try {
            helpers.emplace_back(helper, from, to);
        } catch (const std::exception&) {  // no thread or no memory for one
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    started.notify_all();
    populate(first, first + std::min(span, piece));
    for (std::thread& thread : helpers) thread.join();
#else
    (void)buffer;
    (void)bytes;
#endif
}
