#ifndef SLICEGRAFT_TESTS_SUPPORT_IN_MEMORY_REFERENCE_H
#define SLICEGRAFT_TESTS_SUPPORT_IN_MEMORY_REFERENCE_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "pixels/pixel_words.h"
#include "reference/reference_series.h"
#include "volume/tests/float_volume.h"
#include "volume/tests/test_sources.h"

namespace slicegraft {

// Builds reference files in memory; attributes given as empty texts are left out.
struct InMemoryReference {
    unsigned short rows = 4;
    unsigned short columns = 4;
    std::string pixelSpacing = "1\\1";
    std::string sliceThickness = "2";
    std::string orientation = "1\\0\\0\\0\\1\\0";
    std::string position = "-120\\-110\\35";
    std::string sliceLocation = "10";
    unsigned short bitsAllocated = 16;
    unsigned short bitsStored = 12;
    unsigned short pixelRepresentation = 0;
    unsigned short samplesPerPixel = 1;
    bool withPixelData = true;

    std::unique_ptr<DcmFileFormat> make() const;
};

// The files of a series made in memory (they have no path).
struct OwnedSeries {
    ReferenceSeries series;
    void add(std::unique_ptr<DcmFileFormat> file)
    {
        series.add(ReferenceFile{std::string(), FileIdentity(), std::move(file)});
    }
};

// A volume whose voxel at index i holds value(i), as a source (which counts
// its reads and can be made to fail) and the words the writers take of it.
struct TestVolume {
    TestVolume(int nx, int ny, int nz, float (*value)(int index));
    TestVolume(const TestVolume&) = delete;
    TestVolume& operator=(const TestVolume&) = delete;

    float voxel(int index) const { return volume.voxels()[index]; }

    FloatVolume volume;
    FloatVolumeSource source;
    SliceWords words;
};

// A fresh empty folder under the test's temporary directory.
std::string freshFolder(const std::string& name);

}  // namespace slicegraft

#endif
