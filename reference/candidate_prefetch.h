#ifndef SLICEGRAFT_REFERENCE_CANDIDATE_PREFETCH_H
#define SLICEGRAFT_REFERENCE_CANDIDATE_PREFETCH_H

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DcmFileFormat;

// Loads the files of a folder listing on several threads at once, ahead of
// the caller, who takes them one by one in listing order: parsing hundreds of
// headers is a large part of a run, and each file's parse depends on nothing
// but the file. What a file gives is load(path) either way; where no thread can
// be started, take() loads on the caller's thread.
class CandidatePrefetch {
public:
    using Loader = std::function<std::unique_ptr<DcmFileFormat>(const std::string& path)>;

    CandidatePrefetch(std::vector<std::string> paths, Loader load);
    ~CandidatePrefetch();
    CandidatePrefetch(const CandidatePrefetch&) = delete;
    CandidatePrefetch& operator=(const CandidatePrefetch&) = delete;

    // load(paths[index]), once it is there; each index is taken once.
    std::unique_ptr<DcmFileFormat> take(std::size_t index);

private:
    // Loads the next file nobody has claimed; false when none is left.
    bool loadNext();

    std::vector<std::string> paths_;
    Loader load_;
    std::mutex mutex_;
    std::condition_variable loaded_;
    std::size_t nextToClaim_ = 0;
    std::vector<std::unique_ptr<DcmFileFormat>> files_;
    std::vector<char> done_;
    std::vector<std::thread> workers_;
};

#endif
