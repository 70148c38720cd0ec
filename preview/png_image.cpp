#include "preview/png_image.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "common/files.h"
#include "common/interruption_cleanup.h"
#include "reference/regular_file.h"
#include "volume/file_stream.h"

namespace slicegraft {

namespace {

// The libpng functions that writePngFile calls. libpng is loaded when the
// first picture is written, not with the program: a run without a preview
// loads no library that it does not use. The types are those of the
// installed png.h, and the library loaded is the one of its soname.
struct PngLibrary {
    decltype(&png_create_write_struct) createWriteStruct = nullptr;
    decltype(&png_create_info_struct) createInfoStruct = nullptr;
    decltype(&png_destroy_write_struct) destroyWriteStruct = nullptr;
    decltype(&png_get_error_ptr) getErrorPointer = nullptr;
    decltype(&png_set_longjmp_fn) setLongjmpFunction = nullptr;  // what png_jmpbuf expands to
    decltype(&png_longjmp) longjump = nullptr;
    decltype(&png_error) error = nullptr;
    decltype(&png_set_write_fn) setWriteFunction = nullptr;
    decltype(&png_set_IHDR) setHeader = nullptr;
    decltype(&png_set_compression_level) setCompressionLevel = nullptr;
    decltype(&png_set_filter) setFilter = nullptr;
    decltype(&png_write_info) writeInfo = nullptr;
    decltype(&png_write_row) writeRow = nullptr;
    decltype(&png_write_end) writeEnd = nullptr;
};

#define SLICEGRAFT_TEXT_OF(x) #x
#define SLICEGRAFT_NUMBER_TEXT(x) SLICEGRAFT_TEXT_OF(x)
constexpr const char* kPngSoname =
    "libpng" SLICEGRAFT_NUMBER_TEXT(PNG_LIBPNG_VER_DLLNUM) ".so." SLICEGRAFT_NUMBER_TEXT(PNG_LIBPNG_VER_SONUM);
#undef SLICEGRAFT_NUMBER_TEXT
#undef SLICEGRAFT_TEXT_OF

std::string loaderError()
{
    const char* text = ::dlerror();
    return text ? text : "unknown error";
}

// The loaded library and its functions, or why they are not there; made by
// the first call of loadPngLibrary and kept until the process ends.
class LoadedPng {
public:
    LoadedPng()
    {
        handle_ = ::dlopen(kPngSoname, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            problem_ = "cannot load " + std::string(kPngSoname) + ": " + loaderError();
            return;
        }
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

const LoadedPng& loadedPng()
{
    static const LoadedPng loaded;
    return loaded;
}

// Loads libpng, once for the process; fails, with the loader's reason, when
// it or one of its functions cannot be found.
PreviewStatus loadPngLibrary()
{
    if (!loadedPng().problem().empty())
        return PreviewStatus::failed(PreviewFailure::NoLibrary, loadedPng().problem());
    return PreviewStatus::done();
}

// The functions, once loadPngLibrary has succeeded.
const PngLibrary& pngLibrary()
{
    return loadedPng().functions();
}

constexpr int kBitDepth = 8;
// A preview is written once and looked at: of the settings tried on noisy
// 512 x 512 panels, deflate level 3 with the Sub filter alone wrote about as
// small a file as libpng's defaults (adaptive filters, level 6) in a sixth of the time.
constexpr int kCompressionLevel = 3;
constexpr int kRowFilter = PNG_FILTER_SUB;
constexpr int kTemporaryNameTries = 100;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as any new file

// What libpng's callbacks leave for the caller: the error libpng reported,
// and errno of a failed write.
struct PngState {
    std::FILE* stream = nullptr;
    std::string libpngMessage;
    int writeErrno = 0;
};

PngState& stateOf(png_structp png)
{
    return *static_cast<PngState*>(pngLibrary().getErrorPointer(png));
}

// libpng requires an error handler that does not return: it keeps the
// message and jumps back into encodeRows.
[[noreturn]] void onPngError(png_structp png, png_const_charp message)
{
    try {
        stateOf(png).libpngMessage = message ? message : "";
    } catch (...) {
        // No memory for the message: the caller says what it can without it.
    }
    pngLibrary().longjump(png, 1);
    std::abort();  // not reached: png_longjmp does not return
}

void onPngWarning(png_structp, png_const_charp) { }

void onPngWrite(png_structp png, png_bytep data, std::size_t length)
{
    PngState& state = stateOf(png);
    errno = 0;
    if (std::fwrite(data, 1, length, state.stream) != length) {
        state.writeErrno = errno;
        pngLibrary().error(png, "write failed");
    }
}

void onPngFlush(png_structp png)
{
    PngState& state = stateOf(png);
    errno = 0;
    if (std::fflush(state.stream) != 0) {
        state.writeErrno = errno;
        pngLibrary().error(png, "flush failed");
    }
}

// libpng's write and info structures, destroyed with their owner.
class PngWriteStructs {
public:
    explicit PngWriteStructs(PngState& state)
    {
        png_ = pngLibrary().createWriteStruct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
        if (png_)
            info_ = pngLibrary().createInfoStruct(png_);
    }
    ~PngWriteStructs()
    {
        if (png_)
            pngLibrary().destroyWriteStruct(&png_, &info_);
    }
    PngWriteStructs(const PngWriteStructs&) = delete;
    PngWriteStructs& operator=(const PngWriteStructs&) = delete;

    bool created() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Every libpng call that can fail is made here. A libpng error longjmps back
// to the setjmp below, so this frame holds no object with a destructor and
// changes no local that is read after the jump; whatever libpng allocated is
// freed by PngWriteStructs in the caller.
// (png_jmpbuf(png) is *png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)).)
__attribute__((noinline)) bool encodeRows(png_structp png, png_infop info, const RgbImage& image)
{
    const PngLibrary& library = pngLibrary();
    if (setjmp(*library.setLongjmpFunction(png, longjmp, sizeof(jmp_buf))))
        return false;
    library.setWriteFunction(png, library.getErrorPointer(png), onPngWrite, onPngFlush);
    library.setHeader(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()),
                      kBitDepth, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                      PNG_FILTER_TYPE_DEFAULT);
    library.setCompressionLevel(png, kCompressionLevel);
    library.setFilter(png, PNG_FILTER_TYPE_BASE, kRowFilter);
    library.writeInfo(png, info);
    for (int y = 0; y < image.height(); ++y)
        library.writeRow(png, image.row(y));
    library.writeEnd(png, info);
    return true;
}

std::string errnoText(int error)
{
    return error ? std::strerror(error) : "unknown error";
}

// A new file beside the target, removed unless it was renamed to the target,
// and removed by an interruption while it exists (interruption_cleanup.h).
class TemporaryFile {
public:
    ~TemporaryFile()
    {
        stream_.reset();
        if (!path_.empty())
            ::unlink(path_.c_str());
        pending_.reset();
    }

    PreviewStatus create(const std::string& folder)
    {
        int error = 0;
        for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
            const std::string candidate =
                (std::filesystem::path(folder) /
                 (".preview-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp"))
                    .string();
            OpenDescriptor fd(
                ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kNewFileMode));
            if (fd.get() < 0) {
                error = errno;
                if (error == EEXIST)
                    continue;
                break;
            }
            path_ = candidate;
            pending_.emplace(path_);
            stream_.reset(::fdopen(fd.get(), "wb"));
            if (!stream_) {
                error = errno;
                break;
            }
            fd.release();  // the stream closes it now
            return PreviewStatus::done();
        }
        return PreviewStatus::failed(PreviewFailure::WriteFailed,
                                     "cannot create a file in " + folder + ": " + errnoText(error));
    }

    std::FILE* stream() const { return stream_.get(); }
    const std::string& path() const { return path_; }

    // Flushes and closes the file, then renames it to target. It is not
    // synced to the disk: a preview is looked at, not kept, and a sync can
    // cost more than the whole picture on a busy disk.
    PreviewStatus renameTo(const std::string& target)
    {
        errno = 0;
        const bool flushed = std::fflush(stream_.get()) == 0;
        const int flushError = errno;
        const bool closed = closeFile(stream_);
        if (!flushed || !closed)
            return PreviewStatus::failed(PreviewFailure::WriteFailed,
                                         "cannot write " + target + ": " + errnoText(flushed ? errno : flushError));
        if (::rename(path_.c_str(), target.c_str()) != 0)
            return PreviewStatus::failed(PreviewFailure::WriteFailed,
                                         "cannot rename " + path_ + " to " + target + ": " + errnoText(errno));
        pending_.reset();
        path_.clear();
        return PreviewStatus::done();
    }

private:
    std::string path_;
    FileStream stream_;
    std::optional<PendingOutputFile> pending_;  // names path_ while it is set
};

// An existing target is replaced only when it is an empty file or a PNG file
// (it starts with the PNG signature), or a symbolic link (the link is
// replaced, not what it points to): a mistyped path never costs a volume, a
// reference file or a folder.
PreviewStatus checkReplaceable(const std::string& path)
{
    static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    struct stat entry { };
    if (::lstat(path.c_str(), &entry) != 0 || S_ISLNK(entry.st_mode))
        return PreviewStatus::done();  // nothing to lose; a path that cannot be looked at fails its write
    if (S_ISDIR(entry.st_mode))
        return PreviewStatus::failed(PreviewFailure::PathRefused, path + " is a folder");
    RegularFile file;
    unsigned char start[sizeof kPngSignature] = {};
    if (S_ISREG(entry.st_mode) && file.open(path) &&
        (file.identity().size == 0 ||
         (file.readAt(0, start, sizeof start) && std::memcmp(start, kPngSignature, sizeof start) == 0)))
        return PreviewStatus::done();
    return PreviewStatus::failed(PreviewFailure::PathRefused,
                                 path + " exists and is not a PNG file, which is all a preview replaces");
}

std::string folderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

}  // namespace

PreviewStatus writePngFile(const std::string& path, const RgbImage& image)
{
    if (path.empty() || std::filesystem::path(path).filename().empty())
        return PreviewStatus::failed(PreviewFailure::PathRefused, "the preview path \"" + path + "\" names no file");
    if (image.width() <= 0 || image.height() <= 0)
        return PreviewStatus::failed(PreviewFailure::Inconsistent, "the preview picture is empty");
    PreviewStatus status = checkReplaceable(path);
    if (status.ok())
        status = loadPngLibrary();
    if (!status.ok())
        return status;

    TemporaryFile file;
    PreviewStatus created = file.create(folderOf(path));
    if (!created.ok())
        return created;

    PngState state;
    state.stream = file.stream();
    PngWriteStructs structs(state);
    if (!structs.created())
        return PreviewStatus::failed(PreviewFailure::WriteFailed, "cannot start a PNG for " + path + ": out of memory");
    if (!encodeRows(structs.png(), structs.info(), image)) {
        const std::string why = state.writeErrno ? errnoText(state.writeErrno)
            : state.libpngMessage.empty()        ? std::string("libpng failed")
                                                 : "libpng: " + state.libpngMessage;
        return PreviewStatus::failed(PreviewFailure::WriteFailed, "cannot write " + path + ": " + why);
    }
    return file.renameTo(path);
}

}  // namespace slicegraft
