/*
 * Runs scanLabels over small volumes held in memory and checks either the labels it lists or the
 * exact reason for its refusal. ListSource serves the voxels of one table row through the
 * SliceSource interface, and the single test gives each row a fresh source and an empty label
 * list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "segmentation/label_scan.h"

namespace slicegraft {
namespace {

// A volume of 3 x 2 x 2 voxels held in memory.
class ListSource : public SliceSource {
public:
    explicit ListSource(std::vector<float> voxels) : voxels_(std::move(voxels))
    {
        grid_.dims[0] = 3;
        grid_.dims[1] = 2;
        grid_.dims[2] = 2;
    }
    const VolumeGrid& grid() const override { return grid_; }
    NiftiElementType elementType() const override { return NiftiElementType::kFloat32; }
    VolumeStatus readRows(const RowSpan& rows, float* voxels, std::size_t capacity) override
    {
        // Checked before the copy, so a refused request leaves the caller's buffer as it was.
        if (const VolumeStatus checked = checkRowsRequest(grid_, rows, voxels, capacity); !checked)
            return checked;
        // Voxels lie with x running fastest, then y, then z. For z 1 and first row 1 the start is
        // (1 * 2 + 1) * 3 = 9.
        const std::size_t start = static_cast<std::size_t>(rows.z * 2 + rows.firstRow) * 3;
        std::memcpy(voxels, voxels_.data() + start, sizeof(float) * 3 * rows.rowCount);
        return VolumeStatus();
    }

private:
    std::vector<float> voxels_;
    VolumeGrid grid_;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The reason is the whole text for NoLabels, but for NotLabels only its beginning, to which the
// test adds kTail.
struct ScanCase {
    std::vector<float> voxels;
    std::vector<std::uint32_t> labels;
    SegmentationFailure failure;
    const char* reason;
};

const char* const kTail = "; a segmentation takes whole-number labels from 0 (the background) to 4294967295";

TEST(LabelScan, FindsTheLabelsInOrderAndRefusesWhatIsNoLabel)
{
    // The second row repeats and shuffles its values to require a sorted list without duplicates.
    // Expected coordinates follow from the index: 2.5 is at index 10 = 1 * 6 + 1 * 3 + 1, so x 1,
    // y 1, z 1.
    const std::vector<ScanCase> cases = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 70000}, {70000}, SegmentationFailure::None, ""},
        {{5, 0, 2, 2, 0, 0, 0, 9, 0, 0, 5, 0}, {2, 5, 9}, SegmentationFailure::None, ""},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {},
         SegmentationFailure::NoLabels,
         "The volume holds no label: every voxel is 0, the background"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2.5f, 0},
         {},
         SegmentationFailure::NotLabels,
         "The volume holds 2.5 at voxel (x 1, y 1, z 1)"},
        {{0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {},
         SegmentationFailure::NotLabels,
         "The volume holds -1 at voxel (x 1, y 0, z 0)"},
        {{0, 0, 0, 0, 0, 0, kNaN, 0, 0, 0, 0, 0},
         {},
         SegmentationFailure::NotLabels,
         "The volume holds nan at voxel (x 0, y 0, z 1)"},
        {{0, 0, 0, 0, 0, kInfinity, 0, 0, 0, 0, 0, 0},
         {},
         SegmentationFailure::NotLabels,
         "The volume holds inf at voxel (x 2, y 1, z 0)"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e10f},
         {},
         SegmentationFailure::NotLabels,
         "The volume holds 1e+10 at voxel (x 2, y 1, z 1)"},
    };
    for (const ScanCase& c : cases) {
        ListSource source(c.voxels);
        std::vector<std::uint32_t> labels;
        const SegmentationStatus scanned = scanLabels(source, labels);
        EXPECT_EQ(scanned.kind(), c.failure) << c.reason;
        // The label list is compared for an accepted volume only; a refusal is judged by its kind
        // and text.
        if (c.failure == SegmentationFailure::None)
            EXPECT_EQ(labels, c.labels);
        else if (c.failure == SegmentationFailure::NotLabels)
            EXPECT_EQ(scanned.reason(), std::string(c.reason) + kTail);
        else
            EXPECT_EQ(scanned.reason(), c.reason);
    }
}

}  // namespace
}  // namespace slicegraft
