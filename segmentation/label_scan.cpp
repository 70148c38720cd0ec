/*
 * Collects the distinct nonzero values of a volume as its labels, reading the voxels band by band
 * through one reused buffer. Each voxel is checked before it is converted to an integer, then
 * marked in a table or a set according to its size. Once the slices are read, the two are joined
 * into one ascending list, the order that listSegments relies on.
 */
#include "segmentation/label_scan.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "segmentation/label_table.h"
#include "volume/slice_buffer.h"

namespace slicegraft {

namespace {

// Labels below this are marked in a table, the others in a set: most label
// maps hold a few small values, read once per voxel.
constexpr std::uint32_t kTabledLabels = 65536;

std::string valueText(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

}  // namespace

std::string voxelPlace(std::int32_t x, std::int32_t y, std::int32_t z)
{
    return "(x " + std::to_string(x) + ", y " + std::to_string(y) + ", z " + std::to_string(z) + ")";
}

SegmentationStatus scanLabels(SliceSource& volume, std::vector<std::uint32_t>& labels)
{
    // Cleared first and filled only after the whole scan has passed, so the list is empty on every
    // failure.
    labels.clear();
    const VolumeGrid& grid = volume.grid();
    SliceBuffer band;
    if (const VolumeStatus allocated = allocateBand(grid, band); !allocated)
        return SegmentationStatus::failed(SegmentationFailure::SourceFailed, allocated.reason());
    std::vector<bool> tabled(kTabledLabels, false);
    std::set<std::uint32_t> others;
    // Kept apart from the read status, so that a bad voxel is reported as NotLabels and not as
    // SourceFailed.
    SegmentationStatus fault;
    for (std::int32_t z = 0; z < grid.dims[2] && fault.ok(); ++z) {
        const VolumeStatus read = forEachBand(grid, z, [&](const RowSpan& rows) {
            const VolumeStatus status = volume.readRows(rows, band.data(), band.size());
            if (!status)
                return status;
            // Widened before multiplying, so that the product is not formed in 32 bits.
            const std::size_t count = static_cast<std::size_t>(rows.rowCount) * grid.dims[0];
            for (std::size_t v = 0; v < count; ++v) {
                const float value = band.data()[v];
                // Negative zero compares equal as well and counts as background.
                if (value == 0.0f)
                    continue;
                // The limit is compared in double because 4294967295 as a float rounds up to
                // 4294967296; that value would then pass and not fit the 32-bit conversion below.
                if (!std::isfinite(value) || value < 0.0f || std::floor(value) != value ||
                    static_cast<double>(value) > kLargestLabel) {
                    // The band is row after row: with 512 columns and firstRow 10, v = 1030 is x
                    // 6, y 12.
                    const auto x = static_cast<std::int32_t>(v % grid.dims[0]);
                    const auto y = static_cast<std::int32_t>(rows.firstRow + v / grid.dims[0]);
                    fault = SegmentationStatus::failed(
                        SegmentationFailure::NotLabels,
                        "The volume holds " + valueText(value) + " at voxel " + voxelPlace(x, y, z) +
                            "; a segmentation takes whole-number labels from 0 (the background) to 4294967295");
                    return VolumeStatus();
                }
                const auto label = static_cast<std::uint32_t>(value);
                if (label < kTabledLabels)
                    tabled[label] = true;
                else
                    others.insert(label);
            }
            return VolumeStatus();
        });
        if (!read)
            return SegmentationStatus::failed(SegmentationFailure::SourceFailed, read.reason());
    }
    if (!fault)
        return fault;
    for (std::uint32_t label = 1; label < kTabledLabels; ++label)
        if (tabled[label])
            labels.push_back(label);
    // Everything in the set is at least kTabledLabels and the set is sorted, so appending it keeps
    // the list ascending without duplicates.
    labels.insert(labels.end(), others.begin(), others.end());
    if (labels.empty())
        return SegmentationStatus::failed(SegmentationFailure::NoLabels,
                                          "The volume holds no label: every voxel is 0, the background");
    return SegmentationStatus::done();
}

}  // namespace slicegraft
