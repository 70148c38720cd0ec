#ifndef SLICEGRAFT_OUTPUT_DERIVATION_DESCRIPTION_H
#define SLICEGRAFT_OUTPUT_DERIVATION_DESCRIPTION_H

#include <string>

// What a derived series says of how it was made (Derivation Description).
struct DerivationFacts {
    std::string sourcePath;      // the volume as the command line named it
    const char* mode = "";       // "same-geometry" or "resliced"
    bool resampled = false;      // -r: resampled to the reference's size first
    // How the volume's values became the stored pixels: linearMappingPhrase
    // today; any other way of storing the values describes itself here, with
    // its largest error where it has one.
    std::string valueMapping;
};

// "values <min> to <max> mapped linearly onto <low> to <high>", or, for a
// volume whose finite values are all alike, "values all <min>, written as
// <low>". Numbers in the shortest of %g's forms.
std::string linearMappingPhrase(double sourceMin, double sourceMax, double low, double high);

// One sentence: the program, the volume's file name (its path less the
// folders, each byte outside printable ASCII as '?'), the mode and the value
// mapping. Within a Short Text's 1024 characters for any file name the
// command line takes (at most 255 characters).
std::string derivationDescription(const DerivationFacts& facts);

#endif
