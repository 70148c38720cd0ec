/*
 * Two buffers alternate between the caller and a worker thread: one holds the slice just returned
 * while the worker fills the other with the next. The mutex guards the request fields, and one
 * condition variable signals requests, completion and stopping. With a single calling thread, runs
 * of produce never overlap.
 */
#include "output/slice_conversion_ahead.h"

#include <exception>
#include <utility>

SliceConversionAhead::SliceConversionAhead(std::size_t wordCount, std::int32_t sliceCount, Produce produce)
    : wordCount_(wordCount), sliceCount_(sliceCount), produce_(std::move(produce))
{
    try {
        buffers_[0].resize(wordCount_);
        buffers_[1].resize(wordCount_);
        // Set before the thread starts: if only the thread fails, words() still has its buffers.
        usable_ = true;
        worker_ = std::thread(&SliceConversionAhead::work, this);
    } catch (const std::exception&) {  // no memory, or no thread: words() works alone
    }
}

SliceConversionAhead::~SliceConversionAhead()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void SliceConversionAhead::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || (requested_ >= 0 && !requestDone_); });
        if (stopping_) return;
        const std::int32_t index = requested_;
        std::uint16_t* target = buffers_[requestedBuffer_].data();
        // Conversion runs unlocked, so the caller can return with its slice meanwhile.
        lock.unlock();
        produce_(index, target);
        lock.lock();
        requestDone_ = true;
        changed_.notify_all();
    }
}

const std::uint16_t* SliceConversionAhead::words(std::int32_t index)
{
    if (!usable_ || index < 0 || index >= sliceCount_) return nullptr;
    std::unique_lock<std::mutex> lock(mutex_);
    int ready = -1;
    if (worker_.joinable() && requested_ == index) {
        changed_.wait(lock, [this] { return requestDone_; });
        ready = requestedBuffer_;
    } else {
        // Not asked ahead (the first slice, or out of order): made here, in
        // the buffer the worker is not using.
        if (worker_.joinable() && requested_ >= 0) changed_.wait(lock, [this] { return requestDone_; });
        // Slice 0 goes to buffer 0 and slice 1 is requested into buffer 1; words(1) then returns
        // buffer 1 and requests slice 2 into buffer 0.
        ready = requested_ >= 0 ? 1 - requestedBuffer_ : 0;
        lock.unlock();
        produce_(index, buffers_[ready].data());
        lock.lock();
    }
    if (worker_.joinable() && index + 1 < sliceCount_) {
        requested_ = index + 1;
        requestedBuffer_ = 1 - ready;
        requestDone_ = false;
        changed_.notify_all();
    }
    return buffers_[ready].data();
}
