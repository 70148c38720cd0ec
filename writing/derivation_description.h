#ifndef SLICEGRAFT_WRITING_DERIVATION_DESCRIPTION_H
#define SLICEGRAFT_WRITING_DERIVATION_DESCRIPTION_H

#include <string>

#include "pixels/intensity_map.h"
#include "pixels/kept_values.h"

namespace slicegraft {

// What a derived series says of how it was made (Derivation Description).
struct DerivationFacts {
    std::string sourcePath;  // the volume as the command line named it
    const char* mode = "";   // "same-geometry" or "resliced"
    bool resampled = false;  // -r: resampled to the reference's size first
    // How the volume's values became the stored pixels: linearMappingPhrase
    // today; any other way of storing the values describes itself here, with
    // its largest error where it has one.
    std::string valueMapping;
};

// "values <min> to <max> mapped linearly onto <low> to <high>", or, for a
// volume whose finite values are all alike, "values all <min>, written as
// <low>". Numbers in the shortest of %g's forms.
std::string linearMappingPhrase(double sourceMin, double sourceMax, double low, double high);

// How --keep-values stored the values of a volume of that range:
// "values <min> to <max> stored as they are (rescale slope 1, intercept 0)";
// "values <min> to <max> mapped linearly onto <lowest> to <highest> with
// rescale slope <slope> and intercept <intercept>, largest error <error>";
// "values all <value>, stored as 0 with rescale intercept <intercept>" (and
// its largest error where it has one). The texts as written; a volume with
// NaN or infinite voxels adds "; NaN and -infinity stored as <min>,
// +infinity as <max>".
std::string keptValuesPhrase(const IntensityRange& range, const KeptValues& kept);

// One sentence: the program, the volume's file name (its path less the
// folders, each byte outside printable ASCII as '?'), the mode and the value
// mapping. Within a Short Text's 1024 characters for any file name the
// command line takes (at most 255 characters).
std::string derivationDescription(const DerivationFacts& facts);

}  // namespace slicegraft

#endif
