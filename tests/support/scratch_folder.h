#ifndef SLICEGRAFT_TESTS_SUPPORT_SCRATCH_FOLDER_H
#define SLICEGRAFT_TESTS_SUPPORT_SCRATCH_FOLDER_H

#include <string>

namespace slicegraft {

// A fresh folder of its own under the temporary folder (TMPDIR, else /tmp),
// removed with all it holds, its entries made writable first, when this object
// ends. The label goes into the folder's name to tell whose it is. A test that
// cannot get one cannot run: the process ends with a message rather than hand
// out a path that would land elsewhere.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& label = "scratch");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Leaves the folder in place when this object ends (a failed test's
    // files, for a look).
    void keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

}  // namespace slicegraft

#endif
