#ifndef SLICEGRAFT_VOLUME_TESTS_BAD_PAIRS_H
#define SLICEGRAFT_VOLUME_TESTS_BAD_PAIRS_H

#include <string>
#include <vector>

#include "volume/tests/analyze_bytes.h"
#include "volume/volume_status.h"

namespace slicegraft {

// A file pair that no reader may accept, and why a reader refuses it. An
// absent file is given as kAbsentFile.
struct BadPair {
    std::string name;
    Bytes header;
    Bytes image;
    VolumeFailure failure;
};

extern const Bytes kAbsentFile;

// Malformed headers and image files in both byte orders: short or missing
// files, sizes that are zero, negative or too large, unreadable datatypes.
std::vector<BadPair> badPairs();

// Writes the pair of bad under base (base.hdr, base.img).
void writeBadPair(const std::string& base, const BadPair& bad);

}  // namespace slicegraft

#endif
