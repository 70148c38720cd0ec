/*
 * Answers questions about a source path before the volume is opened: its storage format, its
 * placement and the default root of the output. The format comes first, from sourceFormatOf, and
 * the other functions take it as an argument. Apart from the look for a neighbouring header on
 * disk, the work is on text alone.
 */
#include "app/source_opening.h"

#include <sys/stat.h>

namespace slicegraft {

namespace {

constexpr const char* kNiftiSuffix = ".nii";
constexpr const char* kCompressedNiftiSuffix = ".nii.gz";
constexpr const char* kAnalyzeHeaderSuffix = ".hdr";
constexpr const char* kOutputRootSuffix = ".dcm";

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isNiftiName(const std::string& path)
{
    return endsWith(path, kNiftiSuffix) || endsWith(path, kCompressedNiftiSuffix);
}

bool exists(const std::string& path)
{
    // A dangling symbolic link counts as existing, because lstat reports on the link and not on
    // its target.
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

}  // namespace

SourceFormat sourceFormatOf(const std::string& path)
{
    // The name is tested first, so a path without a NIfTI suffix never touches the disk.
    return isNiftiName(path) && !exists(path + kAnalyzeHeaderSuffix) ? SourceFormat::NiftiFile
                                                                     : SourceFormat::AnalyzePair;
}

bool niftiNameReadAsPair(const std::string& path, SourceFormat format)
{
    return format == SourceFormat::AnalyzePair && isNiftiName(path);
}

std::string stripKnownExtensions(const std::string& path)
{
    static const char* const kKnownExtensions[] = {".rec", ".img", ".ifh", ".hdr", ".4dfp", ".4dint"};
    std::string stripped = path;
    for (;;) {
        const std::size_t dot = stripped.rfind('.');
        if (dot == std::string::npos)
            return stripped;
        bool known = false;
        for (const char* extension : kKnownExtensions)
            known = known || stripped.compare(dot, std::string::npos, extension) == 0;
        // The first unknown extension ends the loop: a.b.img loses .img and stops at .b, leaving
        // a.b.
        if (!known)
            return stripped;
        stripped.erase(dot);
    }
}

std::string defaultOutputRoot(const std::string& path, SourceFormat format)
{
    if (format == SourceFormat::AnalyzePair)
        return stripKnownExtensions(path) + kOutputRootSuffix;
    // Relies on the path ending in one of the two suffixes, which holds when format came from
    // sourceFormatOf for the same path.
    const std::string suffix = endsWith(path, kCompressedNiftiSuffix) ? kCompressedNiftiSuffix : kNiftiSuffix;
    return path.substr(0, path.size() - suffix.size()) + kOutputRootSuffix;
}

Placement placementFor(Placement asked, SourceFormat format)
{
    if (asked != Placement::FromSource)
        return asked;
    return format == SourceFormat::NiftiFile ? Placement::Header : Placement::Centre;
}

}  // namespace slicegraft
