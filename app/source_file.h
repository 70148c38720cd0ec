#ifndef SLICEGRAFT_APP_SOURCE_FILE_H
#define SLICEGRAFT_APP_SOURCE_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "app/source_opening.h"
#include "common/conversion_settings.h"
#include "volume/analyze/analyze_slice_source.h"
#include "volume/nifti/nifti_geometry.h"
#include "volume/nifti/nifti_slice_source.h"

namespace slicegraft {

// The source file of a run, open: an Analyze pair, a NIfTI single file, or,
// with header placement, an Analyze pair's name whose header is a NIfTI one
// (magic "ni1" or "ni2"), read as NIfTI. A pair without that magic is read as
// Analyze whatever the placement.
//
// The volume read is volumeIndex (from 0) of those the file holds: a NIfTI
// file's along dim[4..7], an Analyze pair's along dim[4].
class SourceFile {
public:
    // Fails as the source's open does (the reason names the file). A NIfTI
    // name read as a pair (niftiNameReadAsPair) says so before the reason,
    // and names one where the pair's failure carries none.
    VolumeStatus open(const std::string& path, SourceFormat format, Placement placement, std::int64_t volumeIndex = 0);
    // Once open: what the run should be told of the choice of file and
    // volume ("Source volume: ..." lines), none for a single volume read
    // from the file named.
    const std::vector<std::string>& notes() const { return notes_; }

    bool isNifti() const { return nifti_; }
    SliceSource& source() { return nifti_ ? static_cast<SliceSource&>(niftiFile_) : analyzeFile_; }
    const VolumeGrid& grid() const { return nifti_ ? niftiFile_.grid() : analyzeFile_.grid(); }
    // The header's geometry, its voxel size pixdim as a size (0 or not
    // finite counts as 1, the sign dropped); for an Analyze header, one
    // without a transform.
    const NiftiGeometry& geometry() const { return geometry_; }
    void setVoxelSize(float x, float y, float z);

private:
    AnalyzeSliceSource analyzeFile_;
    NiftiSliceSource niftiFile_;
    VolumeStatus openVolume(const std::string& path, SourceFormat format, Placement placement,
                            std::int64_t volumeIndex);
    std::int64_t volumeCount() const;

    NiftiGeometry geometry_;
    bool nifti_ = false;
    std::vector<std::string> notes_;
};

}  // namespace slicegraft

#endif
