#ifndef SLICEGRAFT_REFERENCE_VORN_ARRAY_H
#define SLICEGRAFT_REFERENCE_VORN_ARRAY_H

#include <cstdint>
#include <memory>
#include <new>

// Growable array of pointers. Its slot storage grows in whole steps of
// growthStep slots (linearly, never by doubling); it never owns what its items
// point to: their owner frees them before the array goes.
template <typename T>
class VornArray {
public:
    static constexpr std::int32_t kDefaultGrowthStep = 64;

    std::int32_t count = 0;
    std::int32_t capacity = 0;
    std::int32_t growthStep = kDefaultGrowthStep;
    std::unique_ptr<T[]> items;

    VornArray() = default;
    VornArray(const VornArray&) = delete;
    VornArray& operator=(const VornArray&) = delete;
    virtual ~VornArray() = default;

    // Puts item at index, moving later items up by one; index, or -1 when
    // index is outside 0..count or the storage cannot grow.
    std::int32_t insert(std::int32_t index, T item);
    // Sets count to newCount with step as the allocation granule; does nothing
    // for a negative count, a step of 0 or less, or storage that cannot be had.
    void setSize(std::int32_t newCount, std::int32_t step);
    // Frees the slot storage (not what the items point to); the array is
    // empty afterwards, as when new.
    void releaseStorage();
};

#include "reference/vorn_array_impl.h"

#endif
