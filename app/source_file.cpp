/*
 * Decides from a path's name and its neighbours on disk how a source volume is stored, and opens
 * it through one of two readers. SourceFile::open calls openVolume, which picks the reader and
 * sets nifti_; the volume count, the voxel size setter and the header's accessors all go by that
 * flag afterwards. The notes and the worded failures are built on top, once the outcome is known.
 * The free functions before the class settle the format, the placement and the default output root
 * that a run needs.
 */
#include "app/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/console_messages.h"
#include "volume/analyze/analyze_header.h"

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

// Why name cannot be opened for reading; empty when it can.
std::string openFailureOf(const std::string& name)
{
    // O_NONBLOCK keeps the probe from hanging on a FIFO that has no writer. The descriptor serves
    // only to learn errno and is closed at once.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return name + ": cannot open the file: " + std::strerror(errno);
    close(fd);
    return std::string();
}

std::string missingFileReason(const std::string& headerName, const std::string& imageName)
{
    // The header is tried first, so its reason wins when both files are missing. Both may open by
    // now, if they appeared after the failed open; the general sentence covers that case.
    std::string reason = openFailureOf(headerName);
    if (reason.empty())
        reason = openFailureOf(imageName);
    return reason.empty() ? "a file of the pair cannot be opened" : reason;
}

// pixdim as a voxel size: as the NIfTI library takes it (0 or not finite
// becomes 1), without its sign.
double usableVoxelSize(double pixdim)
{
    return pixdim == 0.0 || !std::isfinite(pixdim) ? 1.0 : std::fabs(pixdim);
}

// Works on a copy, so the geometry kept by the NIfTI reader stays as its header gave it. A pixdim
// of -2.5 becomes 2.5 and one of 0 becomes 1.
NiftiGeometry withUsableVoxelSize(NiftiGeometry geometry)
{
    for (double& size : geometry.voxelSize)
        size = usableVoxelSize(size);
    return geometry;
}

bool pathExists(const std::string& path)
{
    // lstat does not follow links, so a symbolic link counts as present even when its target is
    // gone.
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

}  // namespace

SourceFormat sourceFormatOf(const std::string& path)
{
    // For scan.nii the file looked for is scan.nii.hdr, with the suffix added to the full name;
    // scan.hdr plays no part.
    return isNiftiName(path) && !pathExists(path + kAnalyzeHeaderSuffix) ? SourceFormat::NiftiFile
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
    // Each pass removes one extension: scan.4dfp.img loses .img, then .4dfp, and scan has no dot
    // left. The comparison runs from the last dot to the end of the path, so a dot in a folder's
    // name, as in a.hdr/scan, matches nothing and ends the loop.
    for (;;) {
        const std::size_t dot = stripped.rfind('.');
        if (dot == std::string::npos)
            return stripped;
        bool known = false;
        for (const char* extension : kKnownExtensions)
            known = known || stripped.compare(dot, std::string::npos, extension) == 0;
        if (!known)
            return stripped;
        stripped.erase(dot);
    }
}

std::string defaultOutputRoot(const std::string& path, SourceFormat format)
{
    if (format == SourceFormat::AnalyzePair)
        return stripKnownExtensions(path) + kOutputRootSuffix;
    // The format must be the one sourceFormatOf gave for this path, because a name without .nii.gz
    // is taken to end in .nii. For a.nii.gz the cut is 8 - 7 = 1 character, which gives a.dcm.
    const std::string suffix = endsWith(path, kCompressedNiftiSuffix) ? kCompressedNiftiSuffix : kNiftiSuffix;
    return path.substr(0, path.size() - suffix.size()) + kOutputRootSuffix;
}

Placement placementFor(Placement asked, SourceFormat format)
{
    if (asked != Placement::FromSource)
        return asked;
    return format == SourceFormat::NiftiFile ? Placement::Header : Placement::Centre;
}

std::string pairFailureReason(const VolumeStatus& status, const std::string& headerName, const std::string& imageName)
{
    // A reason from the reader is more exact than the wording by kind below, so it is preferred.
    if (!status.reason().empty())
        return status.reason();
    switch (status.kind()) {
    case VolumeFailure::PairFileMissing: return missingFileReason(headerName, imageName);
    case VolumeFailure::PairNameTooLong:
        return "the path is longer than the " + std::to_string(kMaxAnalyzePathLength) + " characters of a pair's name";
    case VolumeFailure::HeaderTooShort:
        return headerName + " holds fewer than the " + std::to_string(kAnalyzeHeaderSize) + " bytes of a header";
    case VolumeFailure::HeaderSizeBelowOne: return headerName + ": dim[1], dim[2] or dim[3] is below 1";
    case VolumeFailure::HeaderCountTooLarge:
        return headerName + ": dim[1] x dim[2] x dim[3] is more than " +
            std::to_string(std::numeric_limits<std::int32_t>::max()) + " voxels";
    case VolumeFailure::UnreadableDatatype:
        return headerName + ": the datatype is not one that is read (uint8, int16 or float32)";
    case VolumeFailure::ImageTooShort: return imageName + " is shorter than the volume its header describes";
    case VolumeFailure::ReadRefused: return imageName + " cannot be read";
    // A kind without wording of its own gives an empty string, which the caller has to expect.
    default: return std::string();
    }
}

VolumeStatus SourceFile::open(const std::string& path, SourceFormat format, Placement placement,
                              std::int64_t volumeIndex)
{
    notes_.clear();
    // Sets nifti_ and geometry_, on which everything after this line relies.
    VolumeStatus status = openVolume(path, format, placement, volumeIndex);
    std::string headerName;
    std::string imageName;
    // The names are worked out here for the messages alone; openVolume derives its own. They stay
    // empty unless a NIfTI name was read as a pair.
    const bool pairOfNiftiName =
        niftiNameReadAsPair(path, format) && AnalyzeHeader::analyzeFileNames(path, headerName, imageName);
    const std::string pairRead = pairOfNiftiName
        ? formatMessage("%s names the pair %s/%s, since %s is there", path.c_str(), headerName.c_str(),
                        imageName.c_str(), headerName.c_str())
        : std::string();
    if (!status) {
        // The user typed a .nii name but other files were tried, so the message names the pair
        // before giving the cause. Any other failure is passed on unchanged.
        if (pairOfNiftiName)
            return VolumeStatus::failed(status.kind(),
                                        pairRead + ": " + pairFailureReason(status, headerName, imageName));
        return status;
    }
    // The note is needed only when the named file exists as well, since the user could then
    // believe that it was the one read.
    if (pairOfNiftiName && pathExists(path))
        notes_.push_back(formatMessage("Source volume: %s; %s beside it is not read", pairRead.c_str(), path.c_str()));
    // Users count volumes from 1, so index 0 of a file of 5 is reported as volume 1. The hint
    // about --volume appears only for index 0.
    const std::int64_t count = volumeCount();
    if (count > 1)
        notes_.push_back(formatMessage("Source volume: %s holds %lld volumes; volume %lld is written%s", path.c_str(),
                                       static_cast<long long>(count), static_cast<long long>(volumeIndex + 1),
                                       volumeIndex == 0 ? " (--volume N writes another)" : ""));
    return status;
}

std::int64_t SourceFile::volumeCount() const
{
    return nifti_ ? niftiFile_.info().volumeCount : analyzeFile_.volumeCount();
}

VolumeStatus SourceFile::openVolume(const std::string& path, SourceFormat format, Placement placement,
                                    std::int64_t volumeIndex)
{
    // Cleared first, so that a failed open leaves no geometry from an earlier one.
    geometry_ = NiftiGeometry();
    nifti_ = format == SourceFormat::NiftiFile;
    if (nifti_) {
        const VolumeStatus status = niftiFile_.open(path, volumeIndex);
        if (status)
            geometry_ = withUsableVoxelSize(niftiFile_.info().geometry);
        return status;
    }
    std::string headerName;
    std::string imageName;
    // Header placement needs a transform, which only a NIfTI header can supply, so the pair is
    // first tried as NIfTI.
    if (placement == Placement::Header && AnalyzeHeader::analyzeFileNames(path, headerName, imageName)) {
        const VolumeStatus status = niftiFile_.openPair(headerName, imageName, volumeIndex);
        // Must be false again when the pair is not NIfTI, or the accessors would ask the NIfTI
        // reader about a volume that analyzeFile_ holds.
        nifti_ = status.ok();
        if (nifti_) {
            geometry_ = withUsableVoxelSize(niftiFile_.info().geometry);
            return status;
        }
        // A header without NIfTI's magic is an Analyze one, read as always.
        if (status.kind() != VolumeFailure::NotNifti)
            return status;
    }
    const VolumeStatus status = analyzeFile_.open(path, volumeIndex);
    // Only the voxel size is filled in; the rest of geometry_ keeps the defaults set at the top.
    if (status)
        for (int k = 0; k < 3; ++k)
            geometry_.voxelSize[k] = usableVoxelSize(analyzeFile_.pixdim(k));
    return status;
}

// Call it after open, which decides the reader that receives the size. geometry_ is not changed
// and goes on giving the header's size.
void SourceFile::setVoxelSize(float x, float y, float z)
{
    if (nifti_)
        niftiFile_.setVoxelSize(x, y, z);
    else
        analyzeFile_.setVoxelSize(x, y, z);
}

}  // namespace slicegraft
