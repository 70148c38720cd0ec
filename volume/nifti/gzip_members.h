#ifndef SLICEGRAFT_VOLUME_NIFTI_GZIP_MEMBERS_H
#define SLICEGRAFT_VOLUME_NIFTI_GZIP_MEMBERS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <zlib.h>

namespace slicegraft {

// What a read of decompressed bytes came to.
enum class GzipOutcome {
    kComplete,  // every byte asked for arrived
    kEnded,     // the data end first: the last member whole, its check sums right
    kCut,       // the file ends within a member (its data or its trailer)
    kDamaged,   // zlib refuses the data: message says why
    kReadFailed,
    kOutOfMemory,
};

struct GzipRead {
    GzipOutcome outcome = GzipOutcome::kComplete;
    std::size_t got = 0;  // the bytes that arrived before the outcome
    std::string message;  // zlib's or the system's, for kDamaged and kReadFailed
};

// The decompressed bytes of a gzip file, member after member, through zlib's
// inflate (which checks each member's CRC-32 and length, ISIZE, as it reaches
// the member's end). Another member follows where the next bytes are gzip's
// magic; anything else after a member is ignored, as gzip readers do. The
// file is read by offset from its start: fd's own offset is left alone, and
// fd stays the caller's to close.
class GzipMembers {
public:
    GzipMembers() = default;
    ~GzipMembers();
    GzipMembers(const GzipMembers&) = delete;
    GzipMembers& operator=(const GzipMembers&) = delete;

    // False when there is no memory for the decompression.
    bool start(int fd);

    // Up to bytes into buffer; stops at the end, a cut or the first error.
    GzipRead read(unsigned char* buffer, std::size_t bytes);

private:
    enum class Next { kMember, kEnd, kFailed };

    bool fillInput(GzipRead& result);
    Next afterMember(GzipRead& result);

    int fd_ = -1;
    std::int64_t fileOffset_ = 0;  // of the next byte read into the input
    bool inputEnded_ = false;      // the file has no more bytes
    bool ended_ = false;           // the last member has ended
    bool started_ = false;         // stream_ holds inflate's state
    z_stream stream_ = {};
    std::unique_ptr<unsigned char[]> input_;
};

}  // namespace slicegraft

#endif
