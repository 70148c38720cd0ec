/*
 * Opens the volume with the NIfTI or the Analyze reader and records the choice in nifti_, which
 * steers later calls to the reader that holds the file. A successful open also fills geometry_
 * from the header, so open must come before the other calls.
 */
#include "app/source_file.h"

#include <cmath>

#include "volume/analyze_header.h"

namespace slicegraft {

namespace {

// pixdim as a voxel size: as the NIfTI library takes it (0 or not finite
// becomes 1), without its sign.
double usableVoxelSize(double pixdim)
{
    // For example, -2.5 gives 2.5, while 0 and NaN give 1.
    return pixdim == 0.0 || !std::isfinite(pixdim) ? 1.0 : std::fabs(pixdim);
}

NiftiGeometry withUsableVoxelSize(NiftiGeometry geometry)
{
    for (double& size : geometry.voxelSize)
        size = usableVoxelSize(size);
    return geometry;
}

}  // namespace

VolumeStatus SourceFile::open(const std::string& path, SourceFormat format, Placement placement)
{
    // Cleared first, so that a failed open leaves no geometry of an earlier file.
    geometry_ = NiftiGeometry();
    nifti_ = format == SourceFormat::NiftiFile;
    if (nifti_) {
        const VolumeStatus status = niftiFile_.open(path);
        if (status)
            geometry_ = withUsableVoxelSize(niftiFile_.info().geometry);
        return status;
    }
    std::string headerName;
    std::string imageName;
    if (placement == Placement::Header && AnalyzeHeader::analyzeFileNames(path, headerName, imageName)) {
        const VolumeStatus status = niftiFile_.openPair(headerName, imageName);
        nifti_ = status.ok();
        if (nifti_) {
            geometry_ = withUsableVoxelSize(niftiFile_.info().geometry);
            return status;
        }
        // A header without NIfTI's magic is an Analyze one, read as always.
        if (status.failure != VolumeFailure::NotNifti)
            return status;
    }
    const VolumeStatus status = analyzeFile_.open(path);
    // Only the voxel size is copied; the rest of geometry_ keeps its defaults.
    if (status)
        for (int k = 0; k < 3; ++k)
            geometry_.voxelSize[k] = usableVoxelSize(analyzeFile_.pixdim(k));
    return status;
}

// geometry() still reports the header's voxel size afterwards.
void SourceFile::setVoxelSize(float x, float y, float z)
{
    if (nifti_)
        niftiFile_.setVoxelSize(x, y, z);
    else
        analyzeFile_.setVoxelSize(x, y, z);
}

}  // namespace slicegraft
