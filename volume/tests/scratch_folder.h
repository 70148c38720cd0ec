#ifndef SLICEGRAFT_VOLUME_TESTS_SCRATCH_FOLDER_H
#define SLICEGRAFT_VOLUME_TESTS_SCRATCH_FOLDER_H

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// A fresh folder under the test temp directory, removed with all it holds.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFileBytes(const std::string& path, const Bytes& bytes);
// The whole content of path; empty when it cannot be read.
Bytes readFileBytes(const std::string& path);
bool fileExists(const std::string& path);

#endif
