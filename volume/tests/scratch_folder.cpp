/*
 * Gives tests a temporary folder that lives as long as its object, and reads and writes whole
 * files as raw bytes.
 */
#include "volume/tests/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <gtest/gtest.h>

ScratchFolder::ScratchFolder()
{
    // mkdtemp replaces the X characters in place, so it needs a writable string.
    std::string pattern = testing::TempDir() + "slicegraft_volume_XXXXXX";
    // On failure path_ stays empty, which keeps the destructor from removing anything.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "cannot create a scratch folder";
}

ScratchFolder::~ScratchFolder()
{
    // Taking an error code keeps remove_all from throwing filesystem errors out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void writeFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream stream(path, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(stream) << "cannot write " << path;
}

Bytes readFileBytes(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}
