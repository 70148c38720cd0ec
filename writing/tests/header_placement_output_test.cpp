// Header placement as the writers see it: the output contract's worked
// examples (docs/contract.md), the grid read from a reference series, slices
// on the volume's own grid with their attributes, and the volume resampled by
// world position as a source.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>

#include "geometry/grid_match.h"
#include "geometry/tests/placement_cases.h"
#include "geometry/world_resampled_view.h"
#include "geometry/world_resampling.h"
#include "reference/image_plane_reading.h"
#include "tests/support/dicom_values.h"
#include "tests/support/in_memory_reference.h"
#include "writing/resliced_layouts.h"
#include "writing/slice_writers.h"

namespace slicegraft {

namespace {

// The contract's series: 5 files of 3 rows x 4 columns, PixelSpacing 0.8\0.5,
// orientation 1\0\0\0\1\0, file s at (-10, -20, 30 + 2s).
ReferenceGrid axialReference()
{
    return referenceGrid(3, 4, 0.8, 0.5, kX, kY, {-10, -20, 30}, {0, 0, 2}, 5);
}

// The contract's other grid: 2 x 3 x 6 voxels of 1 x 1 x 1.5 mm, RAS affine
// rows (-1, 0, 0, 10), (0, 1, 0, 18), (0, 0, 1.5, 29): voxel (a, b, c) at
// (-10 + a, -18 - b, 29 + 1.5 c) in LPS.
VolumeWorldGrid coarseVolume()
{
    return volumeGrid(2, 3, 6, kX, {0, -1, 0}, {0, 0, 1.5}, {-10, -18, 29});
}

// 1 + the voxel's index, so that 0 is no voxel's.
float indexPlusOne(int index)
{
    return static_cast<float>(index + 1);
}

std::int32_t indexOf(const std::int32_t dims[3], std::int32_t a, std::int32_t b, std::int32_t c)
{
    return a + dims[0] * (b + dims[1] * c);
}

std::vector<float> sliceOf(SliceSource& source, std::int32_t s)
{
    std::vector<float> voxels(static_cast<std::size_t>(source.grid().sliceVoxels()));
    EXPECT_TRUE(source.readSlice(s, voxels.data(), voxels.size()));
    return voxels;
}

}  // namespace

TEST(OwnGridLayout, WritesTheContractsOtherGridExample)
{
    const OwnGridPlacement placement = placeOnOwnGrid(coarseVolume(), axialReference());
    ASSERT_TRUE(placement.status.ok()) << placement.status.reason();
    TestVolume volume(2, 3, 6, indexPlusOne);
    ReorderedView view(volume.source, viewOrderOf(placement.axes));
    ASSERT_TRUE(view.open());
    SliceWords words(view);
    ASSERT_TRUE(words.prepare());

    std::unique_ptr<DcmFileFormat> templateFile = InMemoryReference().make();
    SeriesOutput output;
    SliceAttempt attempt{"ref-0", {}, ""};
    output.outputRoot = freshFolder("own_grid");
    output.seriesUid = "1.2.826.0.1.8";
    std::vector<std::uint16_t> buffer;
    const OwnGridLayout layout(placement);
    for (std::int32_t s = 0; s < placement.sliceCount; ++s) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(writeReslicedSlice(*templateFile, words, s, layout, output, attempt, buffer).ok());
        DcmFileFormat saved;
        ASSERT_TRUE(saved.loadFile(attempt.outputPath.c_str()).good());
        DcmDataset* d = saved.getDataset();
        EXPECT_EQ(valueText(d, DCM_Rows), "3");
        EXPECT_EQ(valueText(d, DCM_Columns), "2");
        EXPECT_EQ(valueText(d, DCM_AcquisitionMatrix), "");
        EXPECT_EQ(valueText(d, DCM_ImageOrientationPatient),
                  "1.0000000000\\0.0000000000\\0.0000000000\\0.0000000000\\1.0000000000\\0.0000000000");
        EXPECT_EQ(valueText(d, DCM_PixelSpacing), "1.0000000000\\1.0000000000");
        EXPECT_EQ(valueText(d, DCM_SliceThickness), "1.5000000000");
        EXPECT_EQ(valueText(d, DCM_SpacingBetweenSlices), "1.5000000000");
        // The first pixel is voxel (0, 2, s): (-10, -18 - 2, 29 + 1.5 s).
        char z[2][32];
        std::snprintf(z[0], sizeof z[0], "%.11f", 29 + 1.5 * s);
        std::snprintf(z[1], sizeof z[1], "%.13f", 29 + 1.5 * s);
        EXPECT_EQ(valueText(d, DCM_ImagePositionPatient),
                  OFString(("-10.00000000000\\-20.00000000000\\" + std::string(z[0])).c_str()));
        EXPECT_EQ(valueText(d, DCM_SliceLocation), OFString(z[1]));
        // Pixel (i, j) of slice s is voxel (j, 2 - i, s).
        const Uint16* pixels = nullptr;
        ASSERT_TRUE(d->findAndGetUint16Array(DCM_PixelData, pixels).good());
        for (std::int32_t i = 0; i < 3; ++i)
            for (std::int32_t j = 0; j < 2; ++j)
                EXPECT_EQ(pixels[i * 2 + j], indexOf(placement.dims, j, 2 - i, s) + 1) << i << "," << j;
    }
}

TEST(OwnGridLayout, WritesNoNegativeZero)
{
    EXPECT_EQ(formatPlacedDecimal(-0.0, 10), "0.0000000000");
    EXPECT_EQ(formatPlacedDecimal(-4e-11, 10), "0.0000000000");
    EXPECT_EQ(formatPlacedDecimal(-6e-11, 10), "-0.0000000001");
    EXPECT_EQ(formatPlacedDecimal(-0.86602540378, 10), "-0.8660254038");
    // A DS value holds 16 characters: fewer decimals for larger values.
    EXPECT_EQ(formatPlacedDecimal(-123456.5, 11), "-123456.50000000");
}

// The contract's -r example: pixel (i, j) of file s takes voxel
// (a, b, c) = (columns 0, 1, 1, outside; rows 2, 1, 0; files 1, 2, 3, 5, outside).
TEST(WorldResampledView, GivesTheContractsResampledVoxels)
{
    const VolumeWorldGrid grid = inSinglePrecision(coarseVolume());
    const WorldResampling plan = planWorldResampling(grid, axialReference());
    ASSERT_TRUE(plan.status.ok()) << plan.status.reason();
    TestVolume volume(2, 3, 6, indexPlusOne);
    WorldResampledView view(volume.source, plan, 0.0f);
    ASSERT_TRUE(view.open());
    EXPECT_FALSE(view.holdsWholeSource());
    EXPECT_EQ(view.grid().dims[0], 4);
    EXPECT_EQ(view.grid().dims[1], 3);
    EXPECT_EQ(view.grid().dims[2], 5);
    const std::int32_t columns[4] = {0, 1, 1, -1};
    const std::int32_t rows[3] = {2, 1, 0};
    const std::int32_t files[5] = {1, 2, 3, 5, -1};
    for (std::int32_t s = 0; s < 5; ++s) {
        const std::vector<float> slice = sliceOf(view, s);
        for (std::int32_t i = 0; i < 3; ++i) {
            for (std::int32_t j = 0; j < 4; ++j) {
                const bool outside = columns[j] < 0 || files[s] < 0;
                const float expected = outside
                    ? 0.0f
                    : static_cast<float>(indexOf(volume.volume.dims(), columns[j], rows[i], files[s]) + 1);
                EXPECT_EQ(slice[i * 4 + j], expected) << s << ": " << i << "," << j;
            }
        }
    }
    // Pixel (0, 2) of file 1 is voxel (1, 2, 2).
    EXPECT_EQ(sliceOf(view, 1)[2], static_cast<float>(indexOf(volume.volume.dims(), 1, 2, 2) + 1));
}

// A volume that is the reference's grid, stored with its axes in another
// order, resamples to the very voxels that reordering it gives.
TEST(WorldResampledView, ASameGridGivesTheReorderedVoxels)
{
    // The contract's same grid, stored as dcm2niix stores it (rows reversed),
    // then with its slices along the first axis.
    const VolumeWorldGrid stacked = volumeGrid(4, 3, 5, {0.5, 0, 0}, {0, -0.8, 0}, {0, 0, 2}, {-10, -18.4, 30});
    const VolumeWorldGrid permuted = volumeGrid(5, 4, 3, {0, 0, 2}, {0.5, 0, 0}, {0, -0.8, 0}, {-10, -18.4, 30});
    for (const VolumeWorldGrid& grid : {stacked, permuted}) {
        const GridMatch match = matchReferenceGrid(inSinglePrecision(grid), axialReference());
        ASSERT_TRUE(match.sameGrid()) << match.difference;
        const WorldResampling plan = planWorldResampling(inSinglePrecision(grid), axialReference());
        ASSERT_TRUE(plan.status.ok());
        TestVolume volume(grid.dims[0], grid.dims[1], grid.dims[2], indexPlusOne);
        WorldResampledView resampled(volume.source, plan, 0.0f);
        ReorderedView reordered(volume.source, viewOrderOf(match.axes));
        ASSERT_TRUE(resampled.open());
        ASSERT_TRUE(reordered.open());
        EXPECT_EQ(resampled.holdsWholeSource(), grid.dims[2] != 5);
        for (std::int32_t s = 0; s < 5; ++s)
            EXPECT_EQ(sliceOf(resampled, s), sliceOf(reordered, s)) << s;
    }
}

// Turned by 30 degrees about the normal: no index table per axis, so every
// pixel is placed on its own and the whole volume is held.
TEST(WorldResampledView, AnObliqueVolumeIsResampledPixelByPixel)
{
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const VolumeWorldGrid grid = volumeGrid(6, 6, 4, {c, s, 0}, {-s, c, 0}, {0, 0, 2}, {-11, -21, 30});
    const WorldResampling plan = planWorldResampling(grid, axialReference());
    ASSERT_TRUE(plan.status.ok());
    ASSERT_FALSE(plan.parallel);
    TestVolume volume(6, 6, 4, indexPlusOne);
    WorldResampledView view(volume.source, plan, 0.0f);
    ASSERT_TRUE(view.open());
    EXPECT_TRUE(view.holdsWholeSource());
    for (std::int32_t f = 0; f < 5; ++f) {
        const std::vector<float> slice = sliceOf(view, f);
        for (std::int32_t i = 0; i < 3; ++i) {
            for (std::int32_t j = 0; j < 4; ++j) {
                const ResampledVoxel pixel = resampledVoxel(plan, f, i, j);
                const float expected = pixel.inside
                    ? static_cast<float>(indexOf(volume.volume.dims(), pixel.voxel.index[0], pixel.voxel.index[1],
                                                 pixel.voxel.index[2]) +
                                         1)
                    : 0.0f;
                EXPECT_EQ(slice[i * 4 + j], expected) << f << ": " << i << "," << j;
            }
        }
    }
}

TEST(ReadReferenceGrid, TakesTheMiddleFilesPlaneAndEveryFilesPosition)
{
    OwnedSeries owned;
    for (int s = 0; s < 4; ++s) {
        InMemoryReference file;
        file.rows = 3;
        file.columns = 4;
        file.pixelSpacing = "0.8\\0.5";
        file.position = "-10\\-20\\" + std::to_string(30 + 2 * s);
        owned.add(file.make());
    }
    ReferenceGrid grid;
    std::string problem;
    ASSERT_TRUE(readReferenceGrid(owned.series, grid, problem)) << problem;
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.columns, 4);
    EXPECT_EQ(grid.pixelSpacing[0], 0.8);
    EXPECT_EQ(grid.pixelSpacing[1], 0.5);
    EXPECT_EQ(grid.rowCosines.x, 1.0);
    EXPECT_EQ(grid.columnCosines.y, 1.0);
    ASSERT_EQ(grid.positions.size(), 4u);
    EXPECT_EQ(grid.positions[0].x, -10.0);
    EXPECT_EQ(grid.positions[3].z, 36.0);
}

TEST(ReadReferenceGrid, SaysWhatIsMissing)
{
    struct Case {
        const char* name;
        int file;  // the file that lacks it; the middle of 3 is file 1
        InMemoryReference lacking;
        const char* problem;
    };
    InMemoryReference noPosition, noSpacing, noOrientation, turned;
    noPosition.position = "";
    noSpacing.pixelSpacing = "";
    noOrientation.orientation = "";
    turned.orientation = "0\\1\\0\\0\\0\\-1";
    const Case cases[] = {
        {"position", 2, noPosition, "has no readable Image Position (Patient)"},
        {"spacing", 1, noSpacing, "has no readable Pixel Spacing"},
        {"orientation", 1, noOrientation, "has no readable Image Orientation (Patient)"},
        {"mixed", 0, turned, "mixes image orientations ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedSeries owned;
        for (int s = 0; s < 3; ++s)
            owned.add(s == c.file ? c.lacking.make() : InMemoryReference().make());
        ReferenceGrid grid;
        std::string problem;
        EXPECT_FALSE(readReferenceGrid(owned.series, grid, problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    OwnedSeries empty;
    ReferenceGrid grid;
    std::string problem;
    EXPECT_FALSE(readReferenceGrid(empty.series, grid, problem));
    EXPECT_EQ(problem, "the reference series has no files");
}

}  // namespace slicegraft
