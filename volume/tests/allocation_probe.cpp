/*
 * Replaces the program's global operator new and delete so that requests can be recorded and made
 * to fail. Every form of new goes through allocate or allocateAligned, which consult noteRequest
 * before taking memory; the throwing forms turn null into bad_alloc, the nothrow forms hand it on.
 * watch() and stop() switch the shared state below, which has no lock, so watched code should
 * allocate from one thread.
 */
#include "volume/tests/allocation_probe.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Constant-initialised, so allocations made before main already find the probe off.
bool watching = false;
std::size_t failLimit = std::numeric_limits<std::size_t>::max();
allocation_probe::Report report;

// Notes a request while watching; true when it is to fail. Nothing here
// allocates through operator new itself.
bool noteRequest(std::size_t size)
{
    if (!watching)
        return false;
    // Counted even if the request is then refused, so the report shows what was asked for, not
    // what was obtained.
    if (size > report.largest)
        report.largest = size;
    // Once the array is full further sizes are dropped, though largest still takes them in.
    if (size >= allocation_probe::kNotedSize && report.notedCount < allocation_probe::kMaxNoted)
        report.noted[report.notedCount++] = size;
    // A request of exactly the limit passes: with 16384, 16384 bytes succeed and 16385 fail.
    return size > failLimit;
}

// Null when the request is to fail or memory really ran out.
void* allocate(std::size_t size)
{
    if (noteRequest(size))
        return nullptr;
    // malloc(0) may return null, which the throwing operators would take for exhausted memory.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size)
{
    void* memory = allocate(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

// The same for requests of a stated alignment, which slice buffers make.
void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (noteRequest(size))
        return nullptr;
    void* memory = nullptr;
    const std::size_t bytes = size == 0 ? 1 : size;
    // posix_memalign takes only multiples of the pointer size, so with 8-byte pointers an
    // alignment of 4 becomes 8, while 64 stays.
    const auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    return posix_memalign(&memory, align, bytes) == 0 ? memory : nullptr;
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
    void* memory = allocateAligned(size, alignment);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

}  // namespace

namespace allocation_probe {

void watch(std::size_t failAbove)
{
    // Cleared before watching is turned on, so nothing of an earlier watch remains.
    report = Report();
    failLimit = failAbove;
    watching = true;
}

Report stop()
{
    watching = false;
    failLimit = std::numeric_limits<std::size_t>::max();
    // The report is a fixed array inside the struct, so returning it allocates nothing.
    return report;
}

}  // namespace allocation_probe

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
// free releases memory from malloc and posix_memalign alike, so every delete below can ignore size
// and alignment.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
