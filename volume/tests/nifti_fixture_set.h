#ifndef SLICEGRAFT_VOLUME_TESTS_NIFTI_FIXTURE_SET_H
#define SLICEGRAFT_VOLUME_TESTS_NIFTI_FIXTURE_SET_H

#include <cstdint>
#include <string>
#include <vector>

#include "volume/nifti/nifti_reader.h"

namespace slicegraft {

// The NIfTI files that tests/fixtures/nifti_fixtures.py (nibabel) writes into
// the build folder, and what nibabel read back from each good one.
struct NiftiFixture {
    std::string name;
    int version = 0;
    bool compressed = false;
    bool swapped = false;
    std::int32_t dims[3] = {0, 0, 0};
    bool moreVolumes = false;
    int datatype = 0;
    bool scaled = false;
    double slope = 1.0;
    double intercept = 0.0;
    std::string transform;  // none, qform or sform
    int transformCode = 0;
    std::string check;  // usable, nonfinite, singular, sheared; - for none
    double voxelSize[3] = {0.0, 0.0, 0.0};
    double affine[3][4] = {};
};

std::string niftiFixturePath(const std::string& name);

// A pair is named by its header, NAME.hdr; its image is NAME.img.
bool isPairFixture(const std::string& name);
// Opens the fixture as a single file, or a pair by its two files.
NiftiStatus openNiftiFixture(NiftiReader& reader, const std::string& name);

// Every good file of the manifest; empty when it cannot be read.
std::vector<NiftiFixture> goodNiftiFixtures();

// A good file's first volume as nibabel read it: raw elements in host byte
// order (NAME.raw) and the voxels the reader is to deliver (NAME.f32).
std::vector<unsigned char> expectedRawElements(const NiftiFixture& fixture);
std::vector<float> expectedVoxels(const NiftiFixture& fixture);

}  // namespace slicegraft

#endif
