/*
 * Splits the fuzz input into an Analyze header and image file, opens them as a slice source and
 * holds that source against a second reading of the whole image. The two must agree on whether the
 * pair opens and, bit for bit, on the voxels. A pair that opens goes on through an intensity map,
 * a copy written to disk and read back, and a resampling. Broken expectations go to requireThat;
 * an early return of 0 just ends an input that leads no further.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "pixels/intensity_map.h"
#include "pixels/intensity_map_view.h"
#include "pixels/pixel_conversion.h"
#include "volume/analyze/analyze_copy.h"
#include "volume/analyze/analyze_header.h"
#include "volume/analyze/analyze_slice_source.h"
#include "volume/raw_elements.h"
#include "volume/resampled_view.h"
#include "volume/slice_buffer.h"
#include "volume/tests/analyze_whole_pair.h"
#include "volume/tests/intensity_map_search.h"

namespace slicegraft {

namespace {

// The driver's voxel size.
constexpr float kVoxelSize = 1.0f;
// A small grid to resample to: every source voxel size maps onto it.
constexpr std::int32_t kResampledDims[3] = {3, 5, 2};

// The whole image's elements as voxels, converted in one run.
std::vector<float> wholeVoxels(const AnalyzeHeader& header, const unsigned char* elements, std::size_t count)
{
    std::vector<float> voxels(count);
    // Types other than these two are converted as unsigned bytes, so the header must come from a
    // pair that readWholePair accepted.
    switch (header.record.datatype) {
    case DT_FLOAT: copyFloats(elements, count, voxels.data()); break;
    case DT_SIGNED_SHORT: convertSignedShorts(elements, count, voxels.data()); break;
    default: convertUnsignedBytes(elements, count, voxels.data()); break;
    }
    return voxels;
}

// What the slice writers make of every voxel of every slice.
unsigned pixelSum(SliceSource& source)
{
    // Callers drop the sum; what counts is that each slice reads and each voxel passes through
    // voxelToPixel. An unsigned sum may wrap without undefined behaviour.
    SliceBuffer slice;
    requireThat(allocateSlice(source.grid(), slice).ok(), "a slice buffer can be had");
    unsigned sum = 0;
    for (std::int32_t z = 0; z < source.grid().dims[2]; ++z) {
        requireThat(source.readSlice(z, slice.data(), slice.size()).ok(), "every slice of an open source reads");
        for (std::size_t i = 0; i < slice.size(); ++i)
            sum += voxelToPixel(slice.data()[i]);
    }
    return sum;
}

// True when both sources deliver the same bits in every slice.
bool holdSameVoxels(SliceSource& a, SliceSource& b)
{
    // Equal dimensions come first because the loop below takes its slice count and compared length
    // from a alone.
    if (!std::equal(a.grid().dims, a.grid().dims + 3, b.grid().dims))
        return false;
    SliceBuffer one;
    SliceBuffer other;
    requireThat(allocateSlice(a.grid(), one).ok() && allocateSlice(b.grid(), other).ok(), "slice buffers can be had");
    for (std::int32_t z = 0; z < a.grid().dims[2]; ++z) {
        if (!a.readSlice(z, one.data(), one.size()) || !b.readSlice(z, other.data(), other.size()))
            return false;
        // Comparing bytes lets a NaN match the same NaN, which == would not, and tells 0.0 from
        // -0.0.
        if (std::memcmp(one.data(), other.data(), sizeof(float) * one.size()) != 0)
            return false;
    }
    return true;
}

}  // namespace

int fuzzAnalyzePair(const std::uint8_t* data, std::size_t size)
{
    const std::string base = scratchFolder() + "/pair";
    // An input shorter than a header goes wholly into the .hdr file and leaves the .img file
    // empty.
    const std::size_t headerBytes = std::min<std::size_t>(size, kAnalyzeHeaderSize);
    if (!writeWholeFile(base + ".hdr", data, headerBytes) ||
        !writeWholeFile(base + ".img", data + headerBytes, size - headerBytes))
        return 0;

    AnalyzeSliceSource source;
    const bool opened = source.open(base + ".img").ok();
    AnalyzeHeader header;
    const AnalyzeElements elements = readWholePair(header, base);
    requireThat(opened == (elements != nullptr), "the source opens exactly when the image reads whole");
    if (!opened)
        return 0;

    const VolumeGrid& grid = source.grid();
    const auto sliceVoxels = static_cast<std::size_t>(grid.sliceVoxels());
    const std::vector<float> whole = wholeVoxels(header, elements.get(), sliceVoxels * grid.dims[2]);
    SliceBuffer slice;
    requireThat(allocateSlice(grid, slice).ok(), "a slice buffer can be had");
    for (std::int32_t z = 0; z < grid.dims[2]; ++z) {
        requireThat(source.readSlice(z, slice.data(), slice.size()).ok(), "every slice of an open source reads");
        // Slices lie one after another in whole: with 4 by 3 voxels a slice, slice 2 starts at
        // voxel 24.
        requireThat(std::memcmp(slice.data(), whole.data() + sliceVoxels * z, sizeof(float) * sliceVoxels) == 0,
                    "slice z holds the voxels of the whole image's slice z");
    }

    // The driver's next steps, then the diagnostic copy read back.
    IntensityMap map;
    // An image for which no map is found is an ordinary outcome, not a failure.
    if (!findIntensityMap(source, slice, kOutputLow, kOutputHigh, map))
        return 0;
    // Done before the views are built, so whatever they take from source already has this voxel
    // size.
    source.setVoxelSize(kVoxelSize, kVoxelSize, kVoxelSize);
    IntensityMapView mapped(source, map);
    pixelSum(mapped);
    const std::string copyBase = scratchFolder() + "/copy";
    requireThat(writeAnalyzeCopy(mapped, slice, copyBase), "a source can be copied");
    AnalyzeSliceSource copy;
    // The copy was written from the mapped view, so it is compared with that view and not with
    // source.
    requireThat(copy.open(copyBase).ok() && holdSameVoxels(copy, mapped), "a copy reads back as it was written");

    ResampledView resampled(mapped);
    // The resampling may decline to open, but once open its slices must all read, as pixelSum
    // requires.
    if (resampled.open(kResampledDims[0], kResampledDims[1], kResampledDims[2]))
        pixelSum(resampled);
    return 0;
}

}  // namespace slicegraft
