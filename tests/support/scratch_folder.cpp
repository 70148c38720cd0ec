#include "tests/support/scratch_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

// Gives back what a test took away (a folder without write or search
// permission), so that the folder can be removed.
void makeWritable(const fs::path& folder)
{
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::recursive_directory_iterator walk(folder, ignored), end; !ignored && walk != end;
         walk.increment(ignored)) {
        std::error_code skipped;
        if (walk->is_directory(skipped) && !walk->is_symlink(skipped))
            fs::permissions(walk->path(), fs::perms::owner_all, fs::perm_options::add, skipped);
    }
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& label)
{
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    // A label from a parameterised test's name holds slashes.
    std::string name = label;
    std::replace(name.begin(), name.end(), '/', '_');
    std::string pattern = ((error ? fs::path("/tmp") : temporary) / ("slicegraft_" + name + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a scratch folder from %s\n", pattern.c_str());
        std::abort();
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    if (kept_)
        return;
    makeWritable(path_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace slicegraft
