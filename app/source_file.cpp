#include "app/source_file.h"

#include <sys/stat.h>

#include <cmath>

#include "app/pair_failure_reason.h"
#include "common/console_messages.h"
#include "volume/analyze/analyze_header.h"

namespace slicegraft {

namespace {

// pixdim as a voxel size: as the NIfTI library takes it (0 or not finite
// becomes 1), without its sign.
double usableVoxelSize(double pixdim)
{
    return pixdim == 0.0 || !std::isfinite(pixdim) ? 1.0 : std::fabs(pixdim);
}

NiftiGeometry withUsableVoxelSize(NiftiGeometry geometry)
{
    for (double& size : geometry.voxelSize)
        size = usableVoxelSize(size);
    return geometry;
}

bool pathExists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

}  // namespace

VolumeStatus SourceFile::open(const std::string& path, SourceFormat format, Placement placement,
                              std::int64_t volumeIndex)
{
    notes_.clear();
    VolumeStatus status = openVolume(path, format, placement, volumeIndex);
    std::string headerName;
    std::string imageName;
    const bool pairOfNiftiName =
        niftiNameReadAsPair(path, format) && AnalyzeHeader::analyzeFileNames(path, headerName, imageName);
    const std::string pairRead = pairOfNiftiName
        ? formatMessage("%s names the pair %s/%s, since %s is there", path.c_str(), headerName.c_str(),
                        imageName.c_str(), headerName.c_str())
        : std::string();
    if (!status) {
        if (pairOfNiftiName)
            return VolumeStatus::failed(status.kind(),
                                        pairRead + ": " + pairFailureReason(status, headerName, imageName));
        return status;
    }
    if (pairOfNiftiName && pathExists(path))
        notes_.push_back(formatMessage("Source volume: %s; %s beside it is not read", pairRead.c_str(), path.c_str()));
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
    if (placement == Placement::Header && AnalyzeHeader::analyzeFileNames(path, headerName, imageName)) {
        const VolumeStatus status = niftiFile_.openPair(headerName, imageName, volumeIndex);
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
    if (status)
        for (int k = 0; k < 3; ++k)
            geometry_.voxelSize[k] = usableVoxelSize(analyzeFile_.pixdim(k));
    return status;
}

void SourceFile::setVoxelSize(float x, float y, float z)
{
    if (nifti_)
        niftiFile_.setVoxelSize(x, y, z);
    else
        analyzeFile_.setVoxelSize(x, y, z);
}

}  // namespace slicegraft
