/*
 * Ties a scratch directory to the lifetime of one object and gives tests a helper to fill files.
 * When the directory cannot be made, path() stays empty, and the destructor then has nothing to
 * remove.
 */
#ifndef SLICEGRAFT_REFERENCE_TESTS_TEMP_FOLDER_H
#define SLICEGRAFT_REFERENCE_TESTS_TEMP_FOLDER_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

// A fresh folder under the test temp directory, removed with all it holds.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = testing::TempDir() + "slicegraft_reference_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        // mkdtemp needs a writable, null-terminated buffer, because it replaces the six X's in
        // place.
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            path_ = buffer.data();
    }
    ~TempFolder()
    {
        if (path_.empty())
            return;
        std::error_code ignored;
        // A test may have taken away the folder's own permissions, which would block removal. The
        // error code keeps both calls from throwing filesystem errors inside a destructor.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes bytes as the whole content of path.
inline bool writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream stream(path, std::ios::binary);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(stream);
}

#endif
