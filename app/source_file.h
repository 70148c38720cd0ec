#ifndef SLICEGRAFT_APP_SOURCE_FILE_H
#define SLICEGRAFT_APP_SOURCE_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "common/conversion_settings.h"
#include "volume/analyze/analyze_slice_source.h"
#include "volume/nifti/nifti_geometry.h"
#include "volume/nifti/nifti_slice_source.h"
#include "volume/volume_status.h"

namespace slicegraft {

// How the source volume is stored, as its name tells.
enum class SourceFormat {
    AnalyzePair,  // NAME.hdr + NAME.img (a NIfTI pair among them)
    NiftiFile,    // a NIfTI single file, .nii or .nii.gz
};

// A NIfTI file when the path ends with ".nii" or ".nii.gz" and no Analyze
// header "<path>.hdr" lies beside it (such a pair is what the name has always
// named: -S scan.nii reads scan.nii.hdr and scan.nii.img); an Analyze pair
// otherwise.
SourceFormat sourceFormatOf(const std::string& path);

// True when path ends with ".nii" or ".nii.gz" and is read as an Analyze pair
// all the same (its "<path>.hdr" lies beside it): the run names the pair it
// reads.
bool niftiNameReadAsPair(const std::string& path, SourceFormat format);

// The path less its trailing known image-file extensions (".rec", ".img",
// ".ifh", ".hdr", ".4dfp", ".4dint", case-sensitive, repeatedly).
std::string stripKnownExtensions(const std::string& path);

// The default output root: the source path less its extensions (".nii" or
// ".nii.gz" for a NIfTI file, the known image extensions for a pair), plus
// ".dcm".
std::string defaultOutputRoot(const std::string& path, SourceFormat format);

// The placement a run uses: the command line's (asked), or, for FromSource,
// its format's own (header for a NIfTI file, centre for an Analyze pair).
Placement placementFor(Placement asked, SourceFormat format);

// The reason of a failed open of the Analyze pair headerName/imageName, for a
// run that names it: the status's own when it has one; for a failure that
// carries none, the failure in words with the file it concerns (a file that
// cannot be opened is opened again to learn the system's reason).
std::string pairFailureReason(const VolumeStatus& status, const std::string& headerName, const std::string& imageName);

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
