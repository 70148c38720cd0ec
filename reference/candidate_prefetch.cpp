#include "reference/candidate_prefetch.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

namespace {

constexpr unsigned kMaxWorkers = 8;
// Fewer files than this are not worth a thread.
constexpr std::size_t kFilesPerWorker = 8;

}  // namespace

CandidatePrefetch::CandidatePrefetch(std::vector<std::string> paths, Loader load)
    : paths_(std::move(paths)), load_(std::move(load)), files_(paths_.size()), done_(paths_.size(), 0)
{
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers = std::min<std::size_t>({processors, kMaxWorkers, paths_.size() / kFilesPerWorker});
    for (std::size_t w = 0; w < workers; ++w) {
        try {
            workers_.emplace_back([this] {
                while (loadNext()) {
                }
            });
        } catch (const std::exception&) {  // no thread, or no memory for one: take() loads
            break;
        }
    }
}

CandidatePrefetch::~CandidatePrefetch()
{
    {
        // Nothing more is claimed; what is being loaded finishes.
        std::lock_guard<std::mutex> lock(mutex_);
        nextToClaim_ = paths_.size();
    }
    for (std::thread& worker : workers_) worker.join();
}

bool CandidatePrefetch::loadNext()
{
    std::size_t index;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (nextToClaim_ >= paths_.size()) return false;
        index = nextToClaim_++;
    }
    std::unique_ptr<DcmFileFormat> file = load_(paths_[index]);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        files_[index] = std::move(file);
        done_[index] = 1;
    }
    loaded_.notify_all();
    return true;
}

std::unique_ptr<DcmFileFormat> CandidatePrefetch::take(std::size_t index)
{
    if (index >= paths_.size()) return nullptr;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_[index]) {
        // Files up to this one are all claimed or loaded; the caller helps
        // with the next unclaimed one rather than wait idle.
        if (nextToClaim_ <= index) {
            lock.unlock();
            loadNext();
            lock.lock();
        } else {
            loaded_.wait(lock);
        }
    }
    return std::move(files_[index]);
}
