#ifndef SLICEGRAFT_OUTPUT_SLICE_CONVERSION_AHEAD_H
#define SLICEGRAFT_OUTPUT_SLICE_CONVERSION_AHEAD_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Produces the pixel words of slice after slice on a thread of its own, one
// slice ahead of the writer that asks for them: while the writer saves a
// slice, the next one is converted. The words of a slice are what
// produce(index, words) writes, whichever thread runs it; where no thread can
// be started, words() produces them on the caller's thread.
class SliceConversionAhead {
public:
    using Produce = std::function<void(std::int32_t index, std::uint16_t* words)>;

    // Slices 0 to sliceCount - 1, of wordCount words each.
    SliceConversionAhead(std::size_t wordCount, std::int32_t sliceCount, Produce produce);
    ~SliceConversionAhead();
    SliceConversionAhead(const SliceConversionAhead&) = delete;
    SliceConversionAhead& operator=(const SliceConversionAhead&) = delete;

    std::size_t wordCount() const { return wordCount_; }
    // The words of slice index, valid until the next call; starts the next
    // slice meanwhile. Null when no buffer could be had.
    const std::uint16_t* words(std::int32_t index);

private:
    void work();

    std::size_t wordCount_;
    std::int32_t sliceCount_;
    Produce produce_;
    std::vector<std::uint16_t> buffers_[2];
    bool usable_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::int32_t requested_ = -1;  // the slice the worker is asked for
    int requestedBuffer_ = 0;
    bool requestDone_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

#endif
