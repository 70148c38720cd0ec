#include "volume/parallel_populate.h"

#include <cstdint>

#include "volume/parallel_pieces.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Smaller buffers gain less than the threads cost.
constexpr std::size_t kSmallestPopulatedBuffer = std::size_t{16} << 20;
// Pieces are whole huge pages, so that no two threads share one.
constexpr std::size_t kPieceAlignment = std::size_t{2} << 20;

}  // namespace

void populateInParallel(void* buffer, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (buffer == nullptr || bytes < kSmallestPopulatedBuffer) return;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return;
    // madvise takes whole pages: the pages that lie wholly inside the buffer.
    // The pieces start on whole huge pages from the buffer's first page.
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end <= first) return;
    runInPieces(end - first, kPieceAlignment, [first](std::size_t begin, std::size_t finish) {
        madvise(reinterpret_cast<void*>(first + begin), finish - begin, MADV_POPULATE_WRITE);
    });
#else
    (void)buffer;
    (void)bytes;
#endif
}
