#include "volume/huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Below a few huge pages the advice gains nothing.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
constexpr std::size_t kSmallestAdvisedBuffer = 4 * kHugePageBytes;

}  // namespace

void adviseHugePages(void* buffer, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (buffer == nullptr || bytes < kSmallestAdvisedBuffer) return;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return;
    // madvise takes whole pages: the pages that lie wholly inside the buffer.
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)bytes;
#endif
}
