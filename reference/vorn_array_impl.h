#ifndef SLICEGRAFT_REFERENCE_VORN_ARRAY_IMPL_H
#define SLICEGRAFT_REFERENCE_VORN_ARRAY_IMPL_H

// Template bodies of VornArray; included by vorn_array.h only.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

template <typename T>
void VornArray<T>::setSize(std::int32_t newCount, std::int32_t step)
{
    if (newCount < 0 || step <= 0)
        return;

    // Growth within the allocated slots, or a shrink by less than one whole
    // step, keeps the storage as it is.
    if (newCount > count - step && newCount <= capacity) {
        growthStep = step;
        count = newCount;
        return;
    }

    // The smallest whole number of steps that holds newCount, 0 for none;
    // formed in 64 bits so that a count near the 32-bit limit cannot wrap.
    std::int64_t newCapacity = 0;
    if (newCount > 0)
        newCapacity = (static_cast<std::int64_t>(newCount) + step - 1) / step * step;
    if (newCapacity > std::numeric_limits<std::int32_t>::max())
        return;

    std::unique_ptr<T[]> newItems;
    if (newCapacity > 0) {
        // New slots are deliberately left uninitialised: only the first count
        // slots ever hold meaningful items.
        newItems.reset(new (std::nothrow) T[static_cast<std::size_t>(newCapacity)]);
        if (!newItems)
            return;
        std::copy(items.get(), items.get() + std::min(count, newCount), newItems.get());
    }

    items = std::move(newItems);
    capacity = static_cast<std::int32_t>(newCapacity);
    growthStep = step;
    count = newCount;
}

template <typename T>
std::int32_t VornArray<T>::insert(std::int32_t index, T item)
{
    if (index < 0 || index > count || count == std::numeric_limits<std::int32_t>::max())
        return -1;

    const std::int32_t oldCount = count;
    setSize(oldCount + 1, growthStep);
    if (count != oldCount + 1)
        return -1;

    std::copy_backward(items.get() + index, items.get() + oldCount, items.get() + oldCount + 1);
    items[index] = item;
    return index;
}

template <typename T>
void VornArray<T>::releaseStorage()
{
    items.reset();
    capacity = 0;
    count = 0;
}

#endif
