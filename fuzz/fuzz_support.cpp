/*
 * Gives the fuzz targets their common tools: cutting the input into pieces, writing it to files in
 * a scratch folder, and aborting on a broken rule. The folder and the log switch are
 * function-local statics, so each is set up once, on the first call.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

#include "tests/support/scratch_folder.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

const std::string& scratchFolder()
{
    static const ScratchFolder folder("fuzz");
    return folder.path();
}

bool writeWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    if (size > 0 && std::fwrite(data, 1, size, file.get()) != size)
        return false;
    // Buffered bytes may be written only at this close, so its result decides success; release
    // keeps the deleter from closing again.
    return std::fclose(file.release()) == 0;
}

void emptyFolder(const std::string& folder)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder, ignored);
}

std::vector<std::string> splitInput(const std::uint8_t* data, std::size_t size, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Runs one step past the data to close the last piece. With a comma as separator, "a,,b" gives
    // "a", "" and "b", while "a," gives only "a".
    for (std::size_t i = 0; i <= size; ++i) {
        const bool atEnd = i == size;
        if (!atEnd && static_cast<char>(data[i]) != separator)
            continue;
        if (!atEnd || i > start)
            pieces.emplace_back(reinterpret_cast<const char*>(data) + start, i - start);
        start = i + 1;
    }
    return pieces;
}

void requireThat(bool condition, const char* rule)
{
    if (condition)
        return;
    std::fprintf(stderr, "\nfuzz: broken rule: %s\n", rule);
    std::fflush(stderr);
    std::abort();
}

void silenceToolkitLog()
{
    static const bool silenced = [] {
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        return true;
    }();
    (void)silenced;
}

}  // namespace slicegraft
