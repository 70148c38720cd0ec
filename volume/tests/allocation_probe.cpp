#include "volume/tests/allocation_probe.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

bool watching = false;
std::size_t failLimit = std::numeric_limits<std::size_t>::max();
allocation_probe::Report report;

// Null when the request is to fail or memory really ran out. Nothing here
// allocates through operator new itself.
void* allocate(std::size_t size)
{
    if (watching) {
        if (size > report.largest) report.largest = size;
        if (size >= allocation_probe::kNotedSize && report.notedCount < allocation_probe::kMaxNoted)
            report.noted[report.notedCount++] = size;
        if (size > failLimit) return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size)
{
    void* memory = allocate(size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

}  // namespace

namespace allocation_probe {

void watch(std::size_t failAbove)
{
    report = Report();
    failLimit = failAbove;
    watching = true;
}

Report stop()
{
    watching = false;
    failLimit = std::numeric_limits<std::size_t>::max();
    return report;
}

}  // namespace allocation_probe

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
