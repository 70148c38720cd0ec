/*
 * Opens libpng at run time and hands out its functions as a table of pointers. One function-local
 * static does the loading in its constructor and keeps either a filled table or the text of what
 * went wrong; both loadPngLibrary and pngLibrary go through it. Callers check loadPngLibrary
 * first, because after a failure pngLibrary returns a table of null pointers.
 */
#include "preview/png_library.h"

#include <dlfcn.h>

#include <string>

namespace slicegraft {

namespace {

#define SLICEGRAFT_TEXT_OF(x) #x
#define SLICEGRAFT_NUMBER_TEXT(x) SLICEGRAFT_TEXT_OF(x)
// Two macro levels are needed: the outer one expands its argument to the number before the inner
// one turns it into text. With # applied directly, the string would hold the macro's name.
constexpr const char* kPngSoname =
    "libpng" SLICEGRAFT_NUMBER_TEXT(PNG_LIBPNG_VER_DLLNUM) ".so." SLICEGRAFT_NUMBER_TEXT(PNG_LIBPNG_VER_SONUM);
#undef SLICEGRAFT_NUMBER_TEXT
#undef SLICEGRAFT_TEXT_OF

std::string loaderError()
{
    // dlerror clears its message as it returns it, so a second call in a row gives null.
    const char* text = ::dlerror();
    return text ? text : "unknown error";
}

// The loaded library and its functions, or why they are not there; made by
// the first call of loadPngLibrary and kept until the process ends.
class LoadedPng {
public:
    LoadedPng()
    {
        // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not at a
        // later call.
        handle_ = ::dlopen(kPngSoname, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            problem_ = "cannot load " + std::string(kPngSoname) + ": " + loaderError();
            return;
        }
        // The chain stops at the first function that is missing, so problem_ names that one; the
        // table is then emptied, so that no half-filled one gets out.
        if (!(find("png_create_write_struct", functions_.createWriteStruct) &&
              find("png_create_info_struct", functions_.createInfoStruct) &&
              find("png_destroy_write_struct", functions_.destroyWriteStruct) &&
              find("png_get_error_ptr", functions_.getErrorPointer) &&
              find("png_set_longjmp_fn", functions_.setLongjmpFunction) && find("png_longjmp", functions_.longjump) &&
              find("png_error", functions_.error) && find("png_set_write_fn", functions_.setWriteFunction) &&
              find("png_set_IHDR", functions_.setHeader) &&
              find("png_set_compression_level", functions_.setCompressionLevel) &&
              find("png_set_filter", functions_.setFilter) && find("png_write_info", functions_.writeInfo) &&
              find("png_write_row", functions_.writeRow) && find("png_write_end", functions_.writeEnd)))
            functions_ = PngLibrary();
    }
    ~LoadedPng()
    {
        if (handle_ != nullptr)
            ::dlclose(handle_);
    }
    // A copy would close the same handle a second time.
    LoadedPng(const LoadedPng&) = delete;
    LoadedPng& operator=(const LoadedPng&) = delete;

    const std::string& problem() const { return problem_; }
    const PngLibrary& functions() const { return functions_; }

private:
    template <typename Function> bool find(const char* name, Function& function)
    {
        ::dlerror();
        void* symbol = ::dlsym(handle_, name);
        if (symbol == nullptr) {
            problem_ = std::string(kPngSoname) + " has no " + name + ": " + loaderError();
            return false;
        }
        function = reinterpret_cast<Function>(symbol);
        return true;
    }

    void* handle_ = nullptr;
    std::string problem_;
    PngLibrary functions_;
};

}  // namespace

const char* pngLibraryName()
{
    return kPngSoname;
}

namespace {

const LoadedPng& loadedPng()
{
    // Initialised once, even when several threads arrive together; a failed load is kept too and
    // not tried again.
    static const LoadedPng loaded;
    return loaded;
}

}  // namespace

PreviewStatus loadPngLibrary()
{
    if (!loadedPng().problem().empty())
        return PreviewStatus::failed(PreviewFailure::NoLibrary, loadedPng().problem());
    return PreviewStatus::done();
}

const PngLibrary& pngLibrary()
{
    return loadedPng().functions();
}

}  // namespace slicegraft
