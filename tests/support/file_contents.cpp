/*
 * Reads and writes whole files in binary mode, so that line ends pass unchanged. Nothing here
 * reports why a call failed: the readers give the same empty result for an unreadable file as for
 * an empty one.
 */
#include "tests/support/file_contents.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace slicegraft {

namespace {

bool writeWhole(const std::string& path, const char* data, std::size_t size)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(data, static_cast<std::streamsize>(size));
    // Flushing before the test brings out errors that would otherwise surface only in the
    // destructor, unseen. A failed open also ends up as false here.
    return static_cast<bool>(stream.flush());
}

}  // namespace

bool writeFileBytes(const std::string& path, const Bytes& bytes)
{
    return writeWhole(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool writeTextFile(const std::string& path, const std::string& text)
{
    return writeWhole(path, text.data(), text.size());
}

Bytes readFileBytes(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

std::string readTextFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace slicegraft
