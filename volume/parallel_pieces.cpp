#include "volume/parallel_pieces.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kMaxPieces = 8;

}  // namespace

void runInPieces(std::size_t count, std::size_t granule,
                 const std::function<void(std::size_t begin, std::size_t end)>& step)
{
    if (count == 0) return;
    const std::size_t granules = granule == 0 ? 1 : (count + granule - 1) / granule;
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t pieces = std::min<std::size_t>({granules, processors, kMaxPieces});
    if (pieces < 2) {
        step(0, count);
        return;
    }
    const std::size_t piece = (granules + pieces - 1) / pieces * granule;

    // Every helper waits until all are started: a step may hold the process's
    // memory map (populating pages does), and starting a thread (its stack is
    // a new mapping) would wait for it.
    std::mutex mutex;
    std::condition_variable started;
    bool go = false;
    auto helper = [&](std::size_t begin, std::size_t end) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            started.wait(lock, [&] { return go; });
        }
        step(begin, end);
    };
    std::vector<std::thread> helpers;
    std::size_t unstarted = count;  // the first piece no helper took
    for (std::size_t begin = piece; begin < count; begin += piece) {
        try {
            helpers.emplace_back(helper, begin, std::min(count, begin + piece));
        } catch (const std::exception&) {  // no thread, or no memory for one
            unstarted = begin;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    started.notify_all();
    step(0, std::min(count, piece));
    for (std::size_t begin = unstarted; begin < count; begin += piece)
        step(begin, std::min(count, begin + piece));
    for (std::thread& thread : helpers) thread.join();
}
