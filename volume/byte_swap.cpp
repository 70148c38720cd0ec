/*
 * Reverses byte order in place by exchanging mirrored bytes through an unsigned char view of the
 * value; the array forms step through consecutive values and hand each to the single-value swap.
 */
#include "volume/byte_swap.h"

#include <utility>

namespace slicegraft {

void swap2(void* value)
{
    unsigned char* bytes = static_cast<unsigned char*>(value);
    std::swap(bytes[0], bytes[1]);
}

void swap4(void* value)
{
    unsigned char* bytes = static_cast<unsigned char*>(value);
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
}

void swapEach2(void* values, std::size_t count)
{
    unsigned char* bytes = static_cast<unsigned char*>(values);
    for (std::size_t i = 0; i < count; ++i)
        swap2(bytes + 2 * i);
}

void swapEach4(void* values, std::size_t count)
{
    unsigned char* bytes = static_cast<unsigned char*>(values);
    // Value i starts at byte 4 * i, so i = 2 covers bytes 8 to 11.
    for (std::size_t i = 0; i < count; ++i)
        swap4(bytes + 4 * i);
}

}  // namespace slicegraft
