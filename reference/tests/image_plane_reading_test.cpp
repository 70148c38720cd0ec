/*
 * Runs deriveGeometry on series made in memory and checks the placement it fills in. An
 * InMemoryReference serves as a template: a test sets its DICOM text values, makes files from it
 * and adds them to an OwnedSeries, then pairs the series with a VolumeGrid. Where the call
 * succeeds, the results are compared with values worked out by hand. Where it fails, the tests
 * check the kind of failure and which fields had been filled by then, so every call gets a fresh
 * CentredPlacement whose fields start at zero.
 */
#include "reference/image_plane_reading.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

#include "tests/support/in_memory_reference.h"

namespace slicegraft {

namespace {

// A series of count files with the given slice locations (the first file
// comes first), all else from the template.
void fillSeries(OwnedSeries& owned, InMemoryReference reference, const std::vector<std::string>& locations)
{
    // The template came in by value, so the caller's copy keeps its own slice location. Files are
    // appended, which lets a test change the template and call again to build a mixed series.
    for (const std::string& location : locations) {
        reference.sliceLocation = location;
        owned.add(reference.make());
    }
}

// Sets no voxel size, which the "no voxel size" failure case depends on.
VolumeGrid gridOf(int nx, int ny, int nz)
{
    VolumeGrid grid;
    grid.dims[0] = nx;
    grid.dims[1] = ny;
    grid.dims[2] = nz;
    return grid;
}

VolumeGrid volumeWithVoxelSize(int nx, int ny, int nz, float vx, float vy, float vz)
{
    VolumeGrid grid = gridOf(nx, ny, nz);
    grid.setVoxelSize(vx, vy, vz);
    return grid;
}

TEST(DeriveGeometry, CentresAVolumeOnTheSeries)
{
    // 512 x 512 pixels at 0.5 mm, a volume of 256 x 256 voxels at 1 mm:
    // row offset = 513*0.5*0.5 - 257*1*0.5 = -0.25, the column offset likewise.
    InMemoryReference reference;
    reference.rows = reference.columns = 512;
    reference.pixelSpacing = "0.5\\0.5";
    reference.sliceThickness = "5";
    // Every file gets this same position, so the choice of the middle file cannot affect the
    // result here; the next two tests cover that choice.
    reference.position = "-120\\-110\\35";
    reference.withPixelData = false;
    OwnedSeries owned;
    fillSeries(owned, reference, {"10", "20", "30", "40"});
    VolumeGrid volume = volumeWithVoxelSize(256, 256, 6, 1.0f, 1.0f, 3.0f);

    CentredPlacement g;
    ASSERT_TRUE(deriveGeometry(volume, owned.series, g));
    EXPECT_EQ(g.refSliceCount, 4);
    EXPECT_EQ(g.refRows, 512);
    EXPECT_EQ(g.refColumns, 512);
    EXPECT_EQ(g.volumeDims[0], 256);
    EXPECT_EQ(g.volumeDims[2], 6);
    // The normal is the row direction crossed with the column direction: (1, 0, 0) x (0, 1, 0) =
    // (0, 0, 1).
    EXPECT_EQ(g.sliceNormal.z, 1.0);
    // normal offset (5 - 3) * 0.5 = +1, so z = 35 + 1; base = L0 + (3 - 5) * 1 * 0.25.
    EXPECT_DOUBLE_EQ(g.outputOrigin.x, -120.25);
    EXPECT_DOUBLE_EQ(g.outputOrigin.y, -110.25);
    EXPECT_DOUBLE_EQ(g.outputOrigin.z, 36.0);
    EXPECT_DOUBLE_EQ(g.sliceLocationBase, 9.5);
}

TEST(DeriveGeometry, MatchingGeometryPutsTheOriginOnTheMiddleFile)
{
    InMemoryReference reference;
    reference.rows = 3;
    reference.columns = 4;
    reference.pixelSpacing = "0.75\\0.5";
    reference.sliceThickness = "2";
    OwnedSeries owned;
    for (int i = 0; i < 4; ++i) {
        // Position and slice location advance together through 10, 12, 14 and 16, in steps equal
        // to the slice thickness of 2.
        reference.position = "1.5\\2.5\\" + std::to_string(10 + 2 * i);
        reference.sliceLocation = std::to_string(10 + 2 * i);
        owned.add(reference.make());
    }
    // x runs along a row: its spacing is PixelSpacing's second value.
    VolumeGrid volume = volumeWithVoxelSize(4, 3, 4, 0.5f, 0.75f, 2.0f);
    CentredPlacement g;
    // Counts and spacings agree on every axis, so the offsets cancel: along x, 5 * 0.5 * 0.5 - 5 *
    // 0.5 * 0.5 = 0. The origin is then the middle file's position, unshifted.
    ASSERT_TRUE(deriveGeometry(volume, owned.series, g));
    // Exact comparison works because 0.75, 0.5 and the other inputs have exact binary forms, in
    // float as well as in double.
    EXPECT_EQ(g.pixelSpacing[0], 0.75);
    EXPECT_EQ(g.pixelSpacing[1], 0.5);
    EXPECT_EQ(g.outputOrigin.x, 1.5);
    EXPECT_EQ(g.outputOrigin.y, 2.5);
    EXPECT_EQ(g.outputOrigin.z, 12.0);     // the middle file (the second of four)
    EXPECT_EQ(g.sliceLocationBase, 10.0);  // the first file's location
}

TEST(DeriveGeometry, AnOddSeriesUsesItsMiddleFile)
{
    InMemoryReference reference;
    OwnedSeries owned;
    for (int i = 0; i < 5; ++i) {
        reference.position = "0\\0\\" + std::to_string(i);
        owned.add(reference.make());
    }
    VolumeGrid volume = volumeWithVoxelSize(4, 4, 5, 1.0f, 1.0f, 2.0f);
    CentredPlacement g;
    ASSERT_TRUE(deriveGeometry(volume, owned.series, g));
    // The files lie at z = 0 to 4, so 2.0 is the third one, with two on either side. It comes out
    // unshifted only while the voxel depth of 2 equals the template's slice thickness.
    EXPECT_EQ(g.outputOrigin.z, 2.0);
}

TEST(DeriveGeometry, AnEmptySeriesFailsWithoutReadingAFile)
{
    OwnedSeries owned;
    VolumeGrid volume = volumeWithVoxelSize(4, 4, 4, 1.0f, 1.0f, 1.0f);
    CentredPlacement g;
    EXPECT_EQ(deriveGeometry(volume, owned.series, g).kind(), GeometryFailure::Unusable);
    // The count is recorded, but the call stops before it copies the volume's dimensions.
    EXPECT_EQ(g.refSliceCount, 0);
    EXPECT_EQ(g.volumeDims[0], 0);
}

// One way to make the geometry underivable. spoil changes a template that is otherwise usable, and
// voxelSize says whether the volume gets a voxel size. spoil is a plain function pointer, so the
// lambdas in the table must not capture anything.
struct FailureCase {
    const char* name;
    void (*spoil)(InMemoryReference&);
    bool voxelSize;
    // What is recorded by the time the step fails.
    bool dimensions, thickness, spacing, directions;
};

// The four flags follow the order in which deriveGeometry fills its fields, so no flag is true
// after a false one. A spacing of two values is recorded before its sign is checked, which is why
// "zero spacing" has the spacing flag set and "one spacing value" does not.
const FailureCase kFailures[] = {
    {"no voxel size", [](InMemoryReference&) {}, false, true, false, false, false},
    {"no thickness", [](InMemoryReference& r) { r.sliceThickness = ""; }, true, true, false, false, false},
    {"zero thickness", [](InMemoryReference& r) { r.sliceThickness = "0"; }, true, true, false, false, false},
    {"one spacing value", [](InMemoryReference& r) { r.pixelSpacing = "0.5"; }, true, true, true, false, false},
    {"zero spacing", [](InMemoryReference& r) { r.pixelSpacing = "0\\0.5"; }, true, true, true, true, false},
    {"negative spacing", [](InMemoryReference& r) { r.pixelSpacing = "0.5\\-1"; }, true, true, true, true, false},
    {"no orientation", [](InMemoryReference& r) { r.orientation = ""; }, true, true, true, true, false},
    {"five cosines", [](InMemoryReference& r) { r.orientation = "1\\0\\0\\0\\1"; }, true, true, true, true, false},
    {"no position", [](InMemoryReference& r) { r.position = ""; }, true, true, true, true, true},
    {"non-numeric position", [](InMemoryReference& r) { r.position = "a\\b\\c"; }, true, true, true, true, true},
};

TEST(DeriveGeometry, FailsAndRecordsAsFarAsItGot)
{
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        InMemoryReference reference;
        reference.sliceThickness = "3";
        reference.pixelSpacing = "0.5\\0.25";
        c.spoil(reference);
        OwnedSeries owned;
        fillSeries(owned, reference, {"1", "2"});
        VolumeGrid volume = gridOf(4, 4, 4);
        if (c.voxelSize)
            volume.setVoxelSize(1.0f, 1.0f, 1.0f);
        CentredPlacement g;
        EXPECT_EQ(deriveGeometry(volume, owned.series, g).kind(), GeometryFailure::Unusable);
        EXPECT_EQ(g.refSliceCount, 2);
        EXPECT_EQ(g.volumeDims[0], c.dimensions ? 4 : 0);
        // A thickness of "0" looks the same as one never recorded, so its flag is false.
        EXPECT_EQ(g.sliceThickness, c.thickness ? 3.0 : 0.0);
        // Looks at the second value because "zero spacing" has 0 as its first: "0\0.5" still shows
        // up here as 0.5.
        EXPECT_EQ(g.pixelSpacing[1] != 0.0, c.spacing);
        EXPECT_EQ(g.rowDirection.x, c.directions ? 1.0 : 0.0);
        EXPECT_EQ(g.sliceNormal.z, c.directions ? 1.0 : 0.0);
        // The origin is worked out last, so no failing case may leave one behind.
        EXPECT_EQ(g.outputOrigin.x, 0.0);
    }
}

// A zero that is written in the file is a value like any other and must not be mistaken for a
// missing one, which the "no position" and "no orientation" cases refuse.
TEST(DeriveGeometry, AcceptsWrittenZerosInOrientationAndPosition)
{
    InMemoryReference reference;
    reference.orientation = "1\\0\\0\\0\\1\\0";
    reference.position = "0\\0\\0";
    OwnedSeries owned;
    fillSeries(owned, reference, {"0", "2"});
    VolumeGrid volume = volumeWithVoxelSize(4, 4, 2, 1.0f, 1.0f, 2.0f);
    CentredPlacement g;
    EXPECT_TRUE(deriveGeometry(volume, owned.series, g));
}

// Cosines whose normal (row x column) has no direction fail the geometry:
// every resliced slice would lie at one position.
TEST(DeriveGeometry, FailsOnANormalWithoutLength)
{
    // The last entry has a row direction of (1, 0, 0) and a column direction of nearly unit
    // length, yet their cross product is only (0, 0, 0.0009). The length of the normal is what is
    // tested, not that of the two directions.
    const char* const degenerate[] = {
        "0\\0\\0\\0\\0\\0",               // no directions
        "1\\0\\0\\1\\0\\0",               // rows along columns
        "1\\0\\0\\-1\\0\\0",              // rows against columns
        "0\\0\\0\\0\\1\\0",               // no row direction
        "1\\0\\0\\0.9999995\\0.0009\\0",  // |n| = 0.0009, below 1e-3
    };
    for (const char* cosines : degenerate) {
        SCOPED_TRACE(cosines);
        InMemoryReference reference;
        reference.orientation = cosines;
        OwnedSeries owned;
        fillSeries(owned, reference, {"0", "2"});
        VolumeGrid volume = volumeWithVoxelSize(3, 3, 3, 1.0f, 1.0f, 1.0f);
        CentredPlacement g;
        const GeometryStatus result = deriveGeometry(volume, owned.series, g);
        EXPECT_EQ(result.kind(), GeometryFailure::Unusable);  // the driver's position/orientation error
        // This failure brings no text of its own, unlike the mixed orientations further down.
        EXPECT_EQ(result.reason(), "");
    }
}

TEST(DeriveGeometry, AcceptsANormalJustLongEnough)
{
    // Rows along x, columns 0.06 degrees off it: |n| = sin(0.001 rad) > 1e-3.
    InMemoryReference reference;
    reference.orientation = "1\\0\\0\\0.9999995\\0.0010000\\0";
    OwnedSeries owned;
    fillSeries(owned, reference, {"0", "2"});
    VolumeGrid volume = volumeWithVoxelSize(3, 3, 3, 1.0f, 1.0f, 1.0f);
    CentredPlacement g;
    EXPECT_TRUE(deriveGeometry(volume, owned.series, g));
}

TEST(DeriveGeometry, RefusesMixedOrientationsNamingTheSeries)
{
    InMemoryReference reference;
    OwnedSeries owned;
    fillSeries(owned, reference, {"0", "2"});
    // Its normal is (0, 1, 0) x (0, 0, -1) = (-1, 0, 0), at right angles to that of the files
    // already added. Those keep their orientation, since the template affects only files made
    // after the change.
    reference.orientation = "0\\1\\0\\0\\0\\-1";  // a sagittal file among axial ones
    fillSeries(owned, reference, {"4"});
    VolumeGrid volume = volumeWithVoxelSize(3, 3, 3, 1.0f, 1.0f, 1.0f);
    // The expected message names the series, so all the files get one known UID.
    for (std::int32_t i = 0; i < owned.series.count(); ++i)
        owned.series.file(i)->getDataset()->putAndInsertString(DCM_SeriesInstanceUID, "1.2.3.13");
    CentredPlacement g;
    const GeometryStatus result = deriveGeometry(volume, owned.series, g);
    EXPECT_EQ(result.kind(), GeometryFailure::MixedOrientations);
    // Files made in memory have no path to name.
    EXPECT_EQ(result.reason(),
              "Reference series 1.2.3.13 mixes image orientations ( differs from ); resliced output needs one "
              "orientation");
}

TEST(DeriveGeometry, OrientationsEqualWithinTheToleranceAreOne)
{
    InMemoryReference reference;
    OwnedSeries owned;
    fillSeries(owned, reference, {"0", "2"});
    // Turns the image by 0.00009 radians, about 0.005 degrees, in its own plane. A difference that
    // small must still count as the same orientation.
    reference.orientation = "1\\0.00009\\0\\-0.00009\\1\\0";
    fillSeries(owned, reference, {"4"});
    VolumeGrid volume = volumeWithVoxelSize(3, 3, 3, 1.0f, 1.0f, 1.0f);
    CentredPlacement g;
    EXPECT_TRUE(deriveGeometry(volume, owned.series, g));
}

// 65,537 files, of which only the middle and first are read for values: the
// others are left freed, as a file is once written.
TEST(DeriveGeometry, CountsMoreThan65535FilesWithoutWrapping)
{
    InMemoryReference reference;
    // Held in 16 bits, this count would wrap to 65537 - 65536 = 1.
    const std::int32_t count = 65537;
    // The test asks the same function as the code for the middle, so the file that is needed there
    // is really present.
    const std::int32_t middle = middleFileIndex(count);
    OwnedSeries owned;
    // A null entry still takes up a place and is counted, so the geometry code must pass over such
    // entries without opening them.
    for (std::int32_t i = 0; i < count; ++i)
        owned.add(i == 0 || i == middle ? reference.make() : nullptr);
    const ReferenceSeries& series = owned.series;
    ASSERT_EQ(series.count(), count);
    // The volume has one slice on purpose: a count wrapped to 1 would agree with it, and
    // isSameGeometry could then take the two for equal.
    VolumeGrid volume = volumeWithVoxelSize(4, 4, 1, 1.0f, 1.0f, 1.0f);
    CentredPlacement g;
    (void)deriveGeometry(volume, series, g);  // filled as far as it gets
    EXPECT_EQ(g.refSliceCount, 65537);
    EXPECT_EQ(g.volumeDims[2], 1);
    EXPECT_FALSE(isSameGeometry(g));  // one slice is not 65,537 files
}

}  // namespace

}  // namespace slicegraft
