#ifndef SLICEGRAFT_APP_SOURCE_OPENING_H
#define SLICEGRAFT_APP_SOURCE_OPENING_H

#include <string>

#include "common/conversion_settings.h"
#include "volume/analyze_slice_source.h"
#include "volume/nifti_slice_source.h"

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

// The default output root: the source path less its extensions (".nii" or
// ".nii.gz" for a NIfTI file, the known image extensions for a pair), plus
// ".dcm".
std::string defaultOutputRoot(const std::string& path, SourceFormat format);

// The placement a run uses: the command line's (asked), or, for FromSource,
// its format's own (header for a NIfTI file, centre for an Analyze pair).
Placement placementFor(Placement asked, SourceFormat format);

// The source file of a run, open: an Analyze pair, a NIfTI single file, or,
// with header placement, an Analyze pair's name whose header is a NIfTI one
// (magic "ni1" or "ni2"), read as NIfTI. A pair without that magic is read as
// Analyze whatever the placement.
class SourceFile {
public:
    // Fails as the source's open does (the reason names the file).
    VolumeStatus open(const std::string& path, SourceFormat format, Placement placement);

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
    NiftiGeometry geometry_;
    bool nifti_ = false;
};

#endif
