// The mode a run writes its series in, decided from plain values: the
// placement rule (from --placement and the file's header), -r, the volume's
// and the reference's sizes, and whether the volume lies on the reference's
// grid.

#include <gtest/gtest.h>

#include "geometry/placement_plan.h"

namespace slicegraft {

namespace {

struct RuleCase {
    const char* name;
    Placement placement;  // as placementFor leaves it: centre or header
    bool headerHasAffine;
    PlacementRule rule;
};

TEST(PlacementRule, IsTheHeadersOnlyWithHeaderPlacementAndAnAffine)
{
    const RuleCase cases[] = {
        {"centre, NIfTI with an sform", Placement::Centre, true, PlacementRule::Centre},
        {"centre, Analyze pair", Placement::Centre, false, PlacementRule::Centre},
        {"header, NIfTI with an sform or qform", Placement::Header, true, PlacementRule::Header},
        {"header, NIfTI without either", Placement::Header, false, PlacementRule::CentreByPixdim},
        // An Analyze header never holds an affine.
        {"header, Analyze pair", Placement::Header, false, PlacementRule::CentreByPixdim},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(placementRuleFor(c.placement, c.headerHasAffine), c.rule) << c.name;
}

struct ModeCase {
    const char* name;
    PlacementRule rule;
    bool resample;
    std::int32_t volume[3];
    ReferenceSize reference;  // files, rows, columns
    bool onReferenceGrid;
    PlacementMode mode;
    bool resamplesToReference;
};

TEST(PlacementMode, IsDecidedFromTheRuleTheSizesAndTheGrid)
{
    const PlacementRule centre = PlacementRule::Centre;
    const PlacementRule pixdim = PlacementRule::CentreByPixdim;
    const PlacementRule header = PlacementRule::Header;
    const ModeCase cases[] = {
        // Same geometry: the volume's x, y, z are the reference's columns, rows and files.
        {"same sizes", centre, false, {8, 6, 4}, {4, 6, 8}, false, PlacementMode::SameGeometry, false},
        {"rows and columns swapped", centre, false, {6, 8, 4}, {4, 6, 8}, false, PlacementMode::Centred, false},
        {"one file more", centre, false, {8, 6, 4}, {5, 6, 8}, false, PlacementMode::Centred, false},
        {"one file fewer", centre, false, {8, 6, 4}, {3, 6, 8}, false, PlacementMode::Centred, false},
        {"one column more", centre, false, {8, 6, 4}, {4, 6, 9}, false, PlacementMode::Centred, false},
        // An empty series, or one whose middle file gives no size, matches nothing.
        {"no reference files", centre, false, {8, 6, 4}, {0, 0, 0}, false, PlacementMode::Centred, false},
        {"no rows or columns", centre, false, {8, 6, 4}, {4, 0, 0}, false, PlacementMode::Centred, false},
        // -r resamples to the reference's size, which then matches.
        {"-r to another size", centre, true, {8, 6, 4}, {3, 5, 7}, false, PlacementMode::SameGeometry, true},
        {"-r to its own size", centre, true, {8, 6, 4}, {4, 6, 8}, false, PlacementMode::SameGeometry, true},
        {"-r without rows", centre, true, {8, 6, 4}, {4, 0, 8}, false, PlacementMode::Centred, false},
        {"-r without files", centre, true, {8, 6, 4}, {0, 0, 0}, false, PlacementMode::Centred, false},
        // Header placement of a file without an affine (an Analyze pair too) is centred.
        {"pixdim, same sizes", pixdim, false, {8, 6, 4}, {4, 6, 8}, false, PlacementMode::SameGeometry, false},
        {"pixdim, other sizes", pixdim, false, {8, 6, 5}, {4, 6, 8}, false, PlacementMode::Centred, false},
        {"pixdim, -r", pixdim, true, {8, 6, 5}, {4, 6, 8}, false, PlacementMode::SameGeometry, true},
        // By the header: the grid decides, never the sizes.
        {"NIfTI on the reference's grid", header, false, {8, 6, 4}, {4, 6, 8}, true, PlacementMode::SameGrid, false},
        {"NIfTI on the grid, other sizes", header, false, {6, 8, 4}, {4, 6, 8}, true, PlacementMode::SameGrid, false},
        {"NIfTI off the reference's grid", header, false, {8, 6, 4}, {4, 6, 8}, false, PlacementMode::OwnGrid, false},
        {"NIfTI with -r", header, true, {8, 6, 4}, {4, 6, 8}, false, PlacementMode::WorldResampled, false},
        {"NIfTI on the grid with -r", header, true, {8, 6, 4}, {4, 6, 8}, true, PlacementMode::WorldResampled, false},
    };
    for (const ModeCase& c : cases) {
        PlacementFacts facts;
        facts.rule = c.rule;
        facts.resample = c.resample;
        for (int k = 0; k < 3; ++k)
            facts.volumeDims[k] = c.volume[k];
        facts.reference = c.reference;
        facts.onReferenceGrid = c.onReferenceGrid;
        EXPECT_EQ(placementModeFor(facts), c.mode) << c.name;
        EXPECT_EQ(resamplesToReference(facts), c.resamplesToReference) << c.name;
    }
}

TEST(PlacementMode, NewSlicesAreMadeOnlyWhenCentredOrOnTheVolumesOwnGrid)
{
    EXPECT_FALSE(writesNewSlices(PlacementMode::SameGeometry));
    EXPECT_TRUE(writesNewSlices(PlacementMode::Centred));
    EXPECT_FALSE(writesNewSlices(PlacementMode::SameGrid));
    EXPECT_TRUE(writesNewSlices(PlacementMode::OwnGrid));
    EXPECT_FALSE(writesNewSlices(PlacementMode::WorldResampled));
}

}  // namespace

}  // namespace slicegraft
