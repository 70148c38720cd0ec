#include "volume/nifti/gzip_cursor.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "common/console_messages.h"
#include "volume/file_stream.h"

namespace slicegraft {

namespace {

// The compressed bytes read at a time.
constexpr std::size_t kInputBytes = std::size_t{256} << 10;
// Deflate's window: what a restart point keeps of the bytes before it.
constexpr std::size_t kHistoryBytes = ISAL_DEF_HIST_SIZE;
// The room for output below which the window is compacted first, so that
// ISA-L decodes into the window itself rather than through its own buffer.
constexpr std::size_t kLeastOutput = std::size_t{256} << 10;
// The bytes zlib drops at a time when it reads the file again.
constexpr std::size_t kExplainBlockBytes = std::size_t{64} << 10;
constexpr unsigned char kGzipMagic[] = {0x1f, 0x8b};
// A member header's flags (FLG) and the bits of them that no flag names yet:
// zlib refuses a member that sets them, ISA-L reads past them.
constexpr std::size_t kFlagsByte = 3;
constexpr unsigned char kReservedFlags = 0xe0;
// The part of ISA-L's state that a restart point keeps: everything before
// its own output buffer. That buffer holds, wherever a point is recorded, the
// last tmp_out_valid bytes decompressed (the history each call decodes
// against first), which the point's history holds too.
constexpr std::size_t kStateBytes = offsetof(inflate_state, tmp_out_buffer);

// ISA-L is within the deflate data of a member (not its header or trailer).
bool withinDeflateData(const inflate_state& state)
{
    return state.block_state == ISAL_BLOCK_NEW_HDR || state.block_state == ISAL_BLOCK_HDR ||
        state.block_state == ISAL_BLOCK_TYPE0 || state.block_state == ISAL_BLOCK_CODED;
}

}  // namespace

// ISA-L's state where it stood, and the decompressed bytes before it.
struct GzipCursor::RestartPoint {
    std::int64_t outputOffset = 0;  // the decompressed byte next
    std::int64_t inputOffset = 0;   // the file's byte next after what ISA-L took
    std::size_t historyBytes = 0;
    std::unique_ptr<unsigned char[]> bytes;  // kStateBytes of state, then the history
};

GzipCursor::GzipCursor() = default;
GzipCursor::~GzipCursor() = default;

namespace {

std::int64_t spacingOf(std::int64_t restartSpacing)
{
    return std::max<std::int64_t>(restartSpacing, static_cast<std::int64_t>(kHistoryBytes));
}

// The bytes since the last point, and as many again, fit: a read that
// restarts there finds what it asks for, and the reads before it, held.
std::size_t windowCapacityFor(std::int64_t spacing)
{
    return kHistoryBytes + 2 * static_cast<std::size_t>(spacing) + kLeastOutput;
}

}  // namespace

bool GzipCursor::start(int fd, std::int64_t restartSpacing)
{
    fd_ = fd;
    spacing_ = spacingOf(restartSpacing);
    windowCapacity_ = windowCapacityFor(spacing_);
    state_.reset(new (std::nothrow) inflate_state);
    input_.reset(new (std::nothrow) unsigned char[kInputBytes]);
    window_.reset(new (std::nothrow) unsigned char[windowCapacity_]);
    if (!state_ || !input_ || !window_)
        return false;
    restartFromTheStart();
    return true;
}

void GzipCursor::keep(std::int64_t from, std::int64_t bytes)
{
    keptFrom_ = from;
    keptBytes_ = std::max<std::int64_t>(bytes, 0);
    keptFill_ = 0;
    kept_.reset();
}

std::size_t GzipCursor::heldBytesAtMost(std::int64_t streamBytes, std::int64_t restartSpacing)
{
    // Points lie restartSpacing apart at least.
    const std::int64_t spacing = spacingOf(restartSpacing);
    const auto points = static_cast<std::size_t>(std::max<std::int64_t>(streamBytes, 0) / spacing);
    return sizeof(inflate_state) + kInputBytes + windowCapacityFor(spacing) + points * (kStateBytes + kHistoryBytes);
}

std::size_t GzipCursor::heldBytes() const
{
    std::size_t held = sizeof(inflate_state) + kInputBytes + windowCapacity_;
    for (const RestartPoint& point : points_)
        held += kStateBytes + point.historyBytes;
    if (kept_)
        held += static_cast<std::size_t>(keptBytes_);
    return held;
}

std::size_t GzipCursor::restartPointCount() const
{
    return points_.size();
}

std::vector<std::int64_t> GzipCursor::restartPointOffsets() const
{
    std::vector<std::int64_t> offsets;
    for (const RestartPoint& point : points_)
        offsets.push_back(point.outputOffset);
    return offsets;
}

void GzipCursor::restartFromTheStart()
{
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_GZIP;
    state_->next_in = input_.get();
    state_->avail_in = 0;
    inputOffset_ = 0;
    inputEnded_ = false;
    windowOffset_ = 0;
    windowFill_ = 0;
    ended_ = false;
    failed_ = false;
    memberStarts_ = true;
}

void GzipCursor::restartBefore(std::int64_t offset)
{
    const auto after = std::upper_bound(points_.begin(), points_.end(), offset,
                                        [](std::int64_t at, const RestartPoint& p) { return at < p.outputOffset; });
    if (after == points_.begin()) {
        restartFromTheStart();
        return;
    }
    const RestartPoint& point = *(after - 1);
    std::memcpy(static_cast<void*>(state_.get()), point.bytes.get(), kStateBytes);
    std::memcpy(window_.get(), point.bytes.get() + kStateBytes, point.historyBytes);
    const auto held = static_cast<std::size_t>(state_->tmp_out_valid);
    std::memcpy(state_->tmp_out_buffer, window_.get() + point.historyBytes - held, held);
    windowOffset_ = point.outputOffset - static_cast<std::int64_t>(point.historyBytes);
    windowFill_ = point.historyBytes;
    state_->next_in = input_.get();
    state_->avail_in = 0;
    inputOffset_ = point.inputOffset;
    inputEnded_ = false;
    ended_ = false;
    failed_ = false;
    memberStarts_ = false;
}

void GzipCursor::recordPoint()
{
    const std::int64_t last = points_.empty() ? 0 : points_.back().outputOffset;
    if (position() - last < spacing_ || !withinDeflateData(*state_) ||
        state_->tmp_out_processed != state_->tmp_out_valid)
        return;
    const std::size_t history = std::min(kHistoryBytes, windowFill_);
    const auto held = static_cast<std::size_t>(state_->tmp_out_valid);
    // The point's history holds ISA-L's own, which it restores from.
    if (history < std::min<std::size_t>(kHistoryBytes, state_->total_out) || held > history ||
        std::memcmp(state_->tmp_out_buffer, window_.get() + windowFill_ - held, held) != 0)
        return;
    RestartPoint point;
    point.bytes.reset(new (std::nothrow) unsigned char[kStateBytes + history]);
    if (!point.bytes)
        return;  // the read goes on; a later read restarts from an earlier point
    point.outputOffset = position();
    point.inputOffset = inputOffset_ + (state_->next_in - input_.get());
    point.historyBytes = history;
    std::memcpy(point.bytes.get(), static_cast<const void*>(state_.get()), kStateBytes);
    std::memcpy(point.bytes.get() + kStateBytes, window_.get() + windowFill_ - history, history);
    points_.push_back(std::move(point));
}

// The bytes of the kept range that the inflate has just passed for the
// first time, copied from the window.
void GzipCursor::keepProduced()
{
    const std::int64_t next = keptFrom_ + keptFill_;
    if (keptFill_ == keptBytes_ || next < windowOffset_ || next >= position())
        return;
    if (!kept_) {
        kept_.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(keptBytes_)]);
        if (!kept_) {
            keptBytes_ = 0;  // the reads inflate, as without a range kept
            return;
        }
    }
    const std::int64_t count = std::min(position() - next, keptBytes_ - keptFill_);
    std::memcpy(kept_.get() + keptFill_, window_.get() + (next - windowOffset_), static_cast<std::size_t>(count));
    keptFill_ += count;
}

bool GzipCursor::servesKept(std::int64_t offset) const
{
    return streamWhole_ && offset >= keptFrom_ && offset < keptFrom_ + keptFill_;
}

// More compressed bytes after those ISA-L has not taken; false when a read fails.
bool GzipCursor::fillInput()
{
    const std::size_t kept = state_->avail_in;
    inputOffset_ += state_->next_in - input_.get();
    if (kept > 0)
        std::memmove(input_.get(), state_->next_in, kept);
    std::size_t got = 0;
    if (!readFileAt(fd_, input_.get() + kept, kInputBytes - kept, inputOffset_ + static_cast<std::int64_t>(kept), got))
        return false;
    inputEnded_ = got < kInputBytes - kept;
    state_->next_in = input_.get();
    state_->avail_in = static_cast<std::uint32_t>(kept + got);
    return true;
}

// Where a member has ended: another one where gzip's magic follows, else
// the end of the data.
GzipCursor::Step GzipCursor::afterMember()
{
    if (state_->avail_in < sizeof(kGzipMagic) && !inputEnded_ && !fillInput())
        return fail();
    if (state_->avail_in < sizeof(kGzipMagic) || std::memcmp(state_->next_in, kGzipMagic, sizeof(kGzipMagic)) != 0) {
        ended_ = true;
        streamWhole_ = true;
        return Step::kEnded;
    }
    std::uint8_t* next = state_->next_in;
    const std::uint32_t available = state_->avail_in;
    isal_inflate_reset(state_.get());
    state_->crc_flag = ISAL_GZIP;
    state_->next_in = next;
    state_->avail_in = available;
    memberStarts_ = true;
    return Step::kMore;
}

// A member about to start whose header ISA-L would take where zlib refuses it.
bool GzipCursor::memberRefusedByZlib()
{
    if (state_->avail_in <= kFlagsByte && !inputEnded_ && !fillInput())
        return true;
    return state_->avail_in > kFlagsByte && (state_->next_in[kFlagsByte] & kReservedFlags) != 0;
}

GzipCursor::Step GzipCursor::fail()
{
    failed_ = true;
    return Step::kFailed;
}

GzipCursor::Step GzipCursor::inflateMore()
{
    if (ended_)
        return Step::kEnded;
    if (failed_)
        return Step::kFailed;
    if (windowCapacity_ - windowFill_ < kLeastOutput) {
        // Keeps the last point's spacing and the history before it.
        const std::size_t keep = std::min(windowFill_, kHistoryBytes + static_cast<std::size_t>(spacing_));
        std::memmove(window_.get(), window_.get() + windowFill_ - keep, keep);
        windowOffset_ += static_cast<std::int64_t>(windowFill_ - keep);
        windowFill_ = keep;
    }
    if (state_->avail_in == 0 && !inputEnded_ && !fillInput())
        return fail();
    if (memberStarts_ && memberRefusedByZlib())
        return fail();
    memberStarts_ = false;
    const std::uint32_t inputBefore = state_->avail_in;
    state_->next_out = window_.get() + windowFill_;
    state_->avail_out = static_cast<std::uint32_t>(windowCapacity_ - windowFill_);
    const int code = isal_inflate(state_.get());
    const std::size_t produced = static_cast<std::size_t>(state_->next_out - (window_.get() + windowFill_));
    windowFill_ += produced;
    inflated_ += static_cast<std::int64_t>(produced);
    if (code < 0)
        return fail();
    if (keptBytes_ > 0)
        keepProduced();
    if (state_->block_state == ISAL_BLOCK_FINISH)
        return afterMember();
    if (produced == 0 && state_->avail_in == inputBefore && inputEnded_)
        return fail();  // the data end within a member
    recordPoint();
    return Step::kMore;
}

GzipRead GzipCursor::read(std::int64_t offset, unsigned char* target, std::size_t bytes)
{
    GzipRead result;
    while (result.got < bytes) {
        const std::int64_t at = offset + static_cast<std::int64_t>(result.got);
        if (servesKept(at)) {
            const std::size_t count =
                std::min(bytes - result.got, static_cast<std::size_t>(keptFrom_ + keptFill_ - at));
            if (target != nullptr)
                std::memcpy(target + result.got, kept_.get() + (at - keptFrom_), count);
            result.got += count;
        } else if (at < windowOffset_) {
            restartBefore(at);
        } else if (at < position()) {
            const std::size_t count = std::min(bytes - result.got, static_cast<std::size_t>(position() - at));
            if (target != nullptr)
                std::memcpy(target + result.got, window_.get() + (at - windowOffset_), count);
            result.got += count;
        } else {
            const Step step = inflateMore();
            // The last bytes may have arrived with the end.
            if (step == Step::kEnded && at >= position()) {
                result.outcome = GzipOutcome::kEnded;
                return result;
            }
            if (step == Step::kFailed) {
                // ISA-L checks a member's trailer in the call that decodes
                // its last bytes: those that zlib delivers before it refuses
                // the trailer arrive first.
                const GzipRead explained = explainWithZlib(offset, bytes);
                if (explained.got < bytes || position() < offset + static_cast<std::int64_t>(bytes))
                    return explained;
            }
        }
    }
    return result;
}

GzipRead GzipCursor::finish()
{
    for (;;) {
        const Step step = inflateMore();
        if (step == Step::kEnded)
            return GzipRead{GzipOutcome::kEnded, 0, std::string()};
        if (step == Step::kFailed)
            return explainWithZlib(position(), 0);
    }
}

// ISA-L stopped short: zlib reads the file from its start to say where and
// why, as it always has; the bytes of the request that arrived before that.
GzipRead GzipCursor::explainWithZlib(std::int64_t offset, std::size_t bytes)
{
    GzipMembers members;
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kExplainBlockBytes]);
    if (!block || !members.start(fd_))
        return GzipRead{GzipOutcome::kOutOfMemory, 0, std::string()};
    std::int64_t arrived = 0;
    GzipRead read;
    do {
        read = members.read(block.get(), kExplainBlockBytes);
        arrived += static_cast<std::int64_t>(read.got);
    } while (read.outcome == GzipOutcome::kComplete);
    if (read.outcome == GzipOutcome::kEnded && arrived >= offset + static_cast<std::int64_t>(bytes))
        // zlib takes what ISA-L refused.
        read = GzipRead{GzipOutcome::kDamaged, 0,
                        formatMessage("ISA-L's inflate refused the data at byte %lld (state %d)",
                                      static_cast<long long>(position()), static_cast<int>(state_->block_state))};
    read.got =
        static_cast<std::size_t>(std::clamp<std::int64_t>(arrived - offset, 0, static_cast<std::int64_t>(bytes)));
    return read;
}

}  // namespace slicegraft
