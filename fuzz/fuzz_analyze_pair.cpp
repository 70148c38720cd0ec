#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "output/pixel_conversion.h"
#include "volume/analyze_header.h"
#include "volume/float_volume.h"

namespace {

// The driver's intensity range and voxel size.
constexpr double kIntensityLow = 0.0;
constexpr double kIntensityHigh = 2048.0;
constexpr float kVoxelSize = 1.0f;
// A small grid to resample to: every source voxel size maps onto it.
constexpr std::int32_t kResampledDims[3] = {3, 5, 2};

bool holdSameVoxels(const FloatVolume& a, const FloatVolume& b)
{
    if (a.voxelCount != b.voxelCount || !std::equal(a.dims, a.dims + 3, b.dims))
        return false;
    return a.voxelCount == 0 ||
           std::memcmp(a.voxels.get(), b.voxels.get(), sizeof(float) * static_cast<std::size_t>(a.voxelCount)) == 0;
}

// What the slice writers make of every voxel.
unsigned pixelSum(const FloatVolume& volume)
{
    unsigned sum = 0;
    for (std::int32_t i = 0; i < volume.voxelCount; ++i)
        sum += voxelToPixel(volume.voxels[i]);
    return sum;
}

}  // namespace

int fuzzAnalyzePair(const std::uint8_t* data, std::size_t size)
{
    const std::string base = scratchFolder() + "/pair";
    const std::size_t headerBytes = std::min<std::size_t>(size, kAnalyzeHeaderSize);
    if (!writeWholeFile(base + ".hdr", data, headerBytes) ||
        !writeWholeFile(base + ".img", data + headerBytes, size - headerBytes))
        return 0;

    FloatVolume loaded;
    const bool loadedWhole = loaded.loadAnalyze(base + ".img");
    AnalyzeHeader header;
    const AnalyzeElements elements = header.readAnalyze(base);
    requireThat(loadedWhole == (elements != nullptr), "the volume loads exactly when the image reads");
    if (!loadedWhole) {
        requireThat(loaded.voxelCount == 0 && !loaded.voxels, "a failed load leaves the volume empty");
        return 0;
    }
    FloatVolume whole;
    whole.fromAnalyzeData(header, elements.get(), -1);
    requireThat(holdSameVoxels(loaded, whole), "slice-by-slice loading gives the voxels of the whole image");

    // The driver's next steps, then the diagnostic copy read back.
    rescaleIntensity(loaded, kIntensityLow, kIntensityHigh);
    loaded.setVoxelSize(kVoxelSize, kVoxelSize, kVoxelSize);
    pixelSum(loaded);
    const std::string copyBase = scratchFolder() + "/copy";
    requireThat(loaded.saveAnalyze(copyBase, false), "a loaded volume can be saved");
    FloatVolume copy;
    requireThat(copy.loadAnalyze(copyBase) && holdSameVoxels(copy, loaded), "a saved volume reads back as it was");

    if (loaded.resample(kResampledDims[0], kResampledDims[1], kResampledDims[2]))
        pixelSum(loaded);
    return 0;
}
