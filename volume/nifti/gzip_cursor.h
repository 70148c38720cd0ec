#ifndef SLICEGRAFT_VOLUME_NIFTI_GZIP_CURSOR_H
#define SLICEGRAFT_VOLUME_NIFTI_GZIP_CURSOR_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "volume/nifti/gzip_members.h"

struct inflate_state;

namespace slicegraft {

// The decompressed bytes of a gzip file read by their offset, in constant
// memory: a window of decompressed bytes, the compressed bytes read ahead,
// and restart points. The data stream through ISA-L's inflate (several times
// faster than zlib's), member after member as GzipMembers reads them: another
// member follows where the next bytes are gzip's magic, anything else after a
// member is ignored, and each member's CRC-32 and length are checked as its
// end is reached.
//
// Every restartSpacing decompressed bytes, the inflate's state (the bit
// position within the compressed data, the decoding tables) and the last
// 32 KiB decompressed are recorded as a restart point. A read behind the
// window restarts from the nearest point at or before it, so that a volume
// read backwards inflates about once more, not once a slice.
//
// A range of the stream may be kept besides (keep): its bytes are copied as
// the inflate first passes them, and once the stream has ended whole, with
// every member's check sums right, reads within it are served from memory,
// so that a second pass inflates only what lies outside it.
//
// Where ISA-L refuses the data or they end short, the file is read once more
// through zlib (GzipMembers) from its start, so that the outcome, the bytes
// that arrived and the message are zlib's, as they always were.
//
// The file is read by offset: fd's own offset is left alone, and fd stays the
// caller's to close.
class GzipCursor {
public:
    // The decompressed bytes between restart points by default.
    static constexpr std::int64_t kDefaultSpacing = std::int64_t{4} << 20;

    GzipCursor();
    ~GzipCursor();
    GzipCursor(const GzipCursor&) = delete;
    GzipCursor& operator=(const GzipCursor&) = delete;

    // False when there is no memory for the decompression.
    bool start(int fd, std::int64_t restartSpacing = kDefaultSpacing);

    // Keeps the decompressed bytes from .. from + bytes - 1 (see above). The
    // memory for them is allocated when the inflate first reaches from, so a
    // stream that ends before never costs it; without that memory, nothing
    // is kept and the reads inflate as before.
    void keep(std::int64_t from, std::int64_t bytes);
    // What start allocates, and the restart points of a stream of
    // streamBytes at most: what the cursor holds besides the kept bytes.
    static std::size_t heldBytesAtMost(std::int64_t streamBytes, std::int64_t restartSpacing);

    // Decompressed bytes offset .. offset + bytes - 1 into target (dropped
    // when target is null): kComplete when they all arrived, else as
    // GzipMembers::read says, got the bytes of them that arrived first.
    GzipRead read(std::int64_t offset, unsigned char* target, std::size_t bytes);

    // Decompresses to the end of the data, which checks every member that
    // is left: kEnded when the last one ended whole with its check sums right.
    GzipRead finish();

    // The memory held for the decompression: buffers, restart points and
    // the kept bytes.
    std::size_t heldBytes() const;
    // The decompressed bytes that ISA-L has produced since start, those
    // that restarts produce again included.
    std::int64_t inflatedBytes() const { return inflated_; }
    std::size_t restartPointCount() const;
    // The decompressed byte at which each restart point resumes, in order.
    std::vector<std::int64_t> restartPointOffsets() const;

private:
    struct RestartPoint;
    enum class Step { kMore, kEnded, kFailed };

    bool fillInput();
    Step inflateMore();
    Step afterMember();
    Step fail();
    bool memberRefusedByZlib();
    void recordPoint();
    void keepProduced();
    bool servesKept(std::int64_t offset) const;
    void restartBefore(std::int64_t offset);
    void restartFromTheStart();
    GzipRead explainWithZlib(std::int64_t offset, std::size_t bytes);

    int fd_ = -1;
    std::int64_t spacing_ = kDefaultSpacing;
    std::unique_ptr<inflate_state> state_;

    // Compressed bytes: input_[0] is the file's byte inputOffset_.
    std::unique_ptr<unsigned char[]> input_;
    std::int64_t inputOffset_ = 0;
    bool inputEnded_ = false;

    // Decompressed bytes: window_[0] is the stream's byte windowOffset_, and
    // windowFill_ bytes have arrived; the next one is the stream's position().
    std::unique_ptr<unsigned char[]> window_;
    std::size_t windowCapacity_ = 0;
    std::int64_t windowOffset_ = 0;
    std::size_t windowFill_ = 0;
    bool ended_ = false;
    bool failed_ = false;        // ISA-L stopped short: the data are read no further
    bool memberStarts_ = false;  // the next input bytes start a member

    std::vector<RestartPoint> points_;

    // The kept bytes: kept_[0] is the stream's byte keptFrom_; keptFill_ of
    // the keptBytes_ asked for have been copied, in order.
    std::int64_t keptFrom_ = 0;
    std::int64_t keptBytes_ = 0;
    std::int64_t keptFill_ = 0;
    std::unique_ptr<unsigned char[]> kept_;
    bool streamWhole_ = false;  // the data ended once with every check sum right
    std::int64_t inflated_ = 0;

    std::int64_t position() const { return windowOffset_ + static_cast<std::int64_t>(windowFill_); }
};

}  // namespace slicegraft

#endif
