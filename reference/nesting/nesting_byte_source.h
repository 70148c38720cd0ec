#ifndef SLICEGRAFT_REFERENCE_NESTING_NESTING_BYTE_SOURCE_H
#define SLICEGRAFT_REFERENCE_NESTING_NESTING_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>

namespace slicegraft {

// Where the nesting pre-scan takes its bytes from: a file read by offset, or
// a block of memory. Nothing is read beyond size().
class NestingByteSource {
public:
    virtual ~NestingByteSource() = default;

    virtual std::uint64_t size() const = 0;

    // Copies up to count bytes from offset into out and sets got to the number
    // copied, fewer than count only at the end of the source. False on a read
    // error.
    virtual bool readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count, std::size_t& got) const = 0;
};

// The bytes of a block of memory that the caller keeps alive.
class MemoryByteSource : public NestingByteSource {
public:
    MemoryByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) { }

    std::uint64_t size() const override { return size_; }
    bool readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count, std::size_t& got) const override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// The bytes of an open file, as long as it was when opened; the descriptor
// stays the caller's. Reads by offset, so the descriptor's own offset is left
// alone.
class FileByteSource : public NestingByteSource {
public:
    FileByteSource(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) { }

    std::uint64_t size() const override { return size_; }
    bool readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count, std::size_t& got) const override;

private:
    int descriptor_;
    std::uint64_t size_;
};

}  // namespace slicegraft

#endif
