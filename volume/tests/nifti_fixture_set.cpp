/*
 * Turns the manifest of the fixture folder into records of expected values, and leads from a
 * record's name to the NIfTI file and the reference data beside it. Manifest lines go through
 * parseLine one at a time; a record's name then opens the fixture, or gains .raw or .f32 to load
 * what the reader's output is compared with.
 */
#include "volume/tests/nifti_fixture_set.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

namespace {

bool readFlag(std::istream& in)
{
    int value = 0;
    in >> value;
    return value != 0;
}

// strtod, unlike a stream, reads "nan" and "inf".
double readNumber(std::istream& in)
{
    std::string text;
    in >> text;
    return std::strtod(text.c_str(), nullptr);
}

bool parseLine(const std::string& line, NiftiFixture& fixture)
{
    std::istringstream in(line);
    in >> fixture.name >> fixture.version;
    fixture.compressed = readFlag(in);
    fixture.swapped = readFlag(in);
    for (std::int32_t& size : fixture.dims)
        in >> size;
    fixture.moreVolumes = readFlag(in);
    in >> fixture.datatype;
    fixture.scaled = readFlag(in);
    fixture.slope = readNumber(in);
    fixture.intercept = readNumber(in);
    in >> fixture.transform >> fixture.transformCode >> fixture.check;
    for (double& size : fixture.voxelSize)
        size = readNumber(in);
    for (auto& row : fixture.affine)
        for (double& element : row)
            element = readNumber(in);
    // A failed extraction leaves the stream failed, so this one test catches a line that ends
    // early, whichever field was missing.
    return static_cast<bool>(in);
}

}  // namespace

std::string niftiFixturePath(const std::string& name)
{
    return std::string(SLICEGRAFT_NIFTI_FIXTURES) + "/" + name;
}

bool isPairFixture(const std::string& name)
{
    const std::string suffix = ".hdr";
    // The length test comes first: it keeps the subtraction from wrapping below zero, and a name
    // that is just .hdr is no pair.
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

NiftiStatus openNiftiFixture(NiftiReader& reader, const std::string& name)
{
    if (!isPairFixture(name))
        return reader.open(niftiFixturePath(name));
    // Four is the length of .hdr: a.hdr becomes a, which gives a.hdr and a.img.
    const std::string base = niftiFixturePath(name.substr(0, name.size() - 4));
    return reader.openPair(base + ".hdr", base + ".img");
}

std::vector<NiftiFixture> goodNiftiFixtures()
{
    std::vector<NiftiFixture> fixtures;
    std::ifstream manifest(niftiFixturePath("manifest.txt"));
    std::string line;
    while (std::getline(manifest, line)) {
        NiftiFixture fixture;
        if (!line.empty() && parseLine(line, fixture))
            fixtures.push_back(fixture);
    }
    return fixtures;
}

std::vector<unsigned char> expectedRawElements(const NiftiFixture& fixture)
{
    return readFileBytes(niftiFixturePath(fixture.name + ".raw"));
}

std::vector<float> expectedVoxels(const NiftiFixture& fixture)
{
    const Bytes bytes = readFileBytes(niftiFixturePath(fixture.name + ".f32"));
    // Whole floats are counted: 10 bytes give 2 voxels and the last 2 bytes are dropped.
    std::vector<float> voxels(bytes.size() / sizeof(float));
    if (!voxels.empty())
        std::memcpy(voxels.data(), bytes.data(), voxels.size() * sizeof(float));
    return voxels;
}

}  // namespace slicegraft
