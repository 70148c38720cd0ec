#ifndef SLICEGRAFT_REFERENCE_NESTING_NESTING_INPUT_H
#define SLICEGRAFT_REFERENCE_NESTING_NESTING_INPUT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct z_stream_s;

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

// The stream that the nesting pre-scan walks, as the toolkit's input stream
// presents it: the source's bytes through a bounded window, and from
// startInflating() on the inflated bytes of the rest of the source (a raw
// deflate stream, as the deflated transfer syntax stores its data set).
// Values are skipped by length without being read; memory stays bounded
// whatever the lengths say.
class NestingInput {
public:
    // The most that peek() and read() take at once.
    static constexpr std::size_t kWindowBytes = 64 * 1024;

    explicit NestingInput(const NestingByteSource& source);
    ~NestingInput();
    NestingInput(const NestingInput&) = delete;
    NestingInput& operator=(const NestingInput&) = delete;

    // The position in the stream: source offset, then inflated bytes on top.
    std::uint64_t tell() const { return position_; }

    // True when no byte is left, as the toolkit's stream reports it: once
    // inflating, only after the deflate stream ended (or broke); a stream cut
    // short has no more bytes but no end either.
    bool eos();

    // At least count bytes (count <= kWindowBytes) are left.
    bool has(std::size_t count);

    // The next count bytes (count <= kWindowBytes), left in the stream or
    // consumed; false when fewer are left.
    bool peek(std::uint8_t* out, std::size_t count);
    bool read(std::uint8_t* out, std::size_t count);

    // Copies up to count (<= kWindowBytes) of the next bytes, leaving them in
    // the stream; how many there were.
    std::size_t peekSome(std::uint8_t* out, std::size_t count);
    // Passes over count bytes that peekSome() gave.
    void consume(std::size_t count) { position_ += count; }

    // Passes over count bytes; false when fewer were left (those are passed).
    bool skip(std::uint64_t count);

    // From the current position on, the stream is the inflated rest of the
    // source. False when the inflater cannot start.
    bool startInflating();

    // The stream is the inflated rest of the source.
    bool inflating() const { return inflater_ != nullptr; }
    // The bytes of the source, inflated or not.
    std::uint64_t sourceSize() const { return source_.size(); }

    // The source could not be read: nothing after this point is known.
    bool readFailed() const { return readFailed_; }
    // The deflate data are broken here: the toolkit's stream stops at this
    // point too.
    bool inflateFailed() const { return inflateFailed_; }

private:
    std::size_t buffered() const { return windowLength_ - static_cast<std::size_t>(position_ - windowStart_); }
    bool fillWindow(std::size_t count);
    bool fillPlainWindow(std::size_t count);
    bool fillInflatedWindow(std::size_t count);
    bool inflateMore();
    bool feedInflater();

    const NestingByteSource& source_;
    std::unique_ptr<std::uint8_t[]> window_;
    std::uint64_t windowStart_ = 0;  // stream position of window_[0]
    std::size_t windowLength_ = 0;
    std::uint64_t position_ = 0;
    bool readFailed_ = false;

    // Inflating: the next compressed byte to read, and the inflater's state.
    std::unique_ptr<z_stream_s> inflater_;
    std::vector<std::uint8_t> compressed_;
    std::uint64_t compressedOffset_ = 0;
    bool compressedEnded_ = false;
    bool padded_ = false;
    bool streamEnded_ = false;
    bool inflateFailed_ = false;
};

}  // namespace slicegraft

#endif
