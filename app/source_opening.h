#ifndef SLICEGRAFT_APP_SOURCE_OPENING_H
#define SLICEGRAFT_APP_SOURCE_OPENING_H

#include <string>

#include "common/conversion_settings.h"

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

}  // namespace slicegraft

#endif
