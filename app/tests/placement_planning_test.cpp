// The placement rule that a source file's header gives, and why a header
// affine is refused: each NIfTI file nibabel wrote, opened as a run opens it.

#include <string>

#include <gtest/gtest.h>

#include "app/placement_planning.h"
#include "app/source_file.h"
#include "volume/tests/nifti_fixture_set.h"

namespace slicegraft {

namespace {

struct ChoiceCase {
    const char* file;
    Placement placement;
    NiftiAffineProblem problem;
    PlacementRule rule;
    double voxelSize[3];
};

constexpr double kCommandLineVoxelSize[3] = {0.5, 0.75, 2.5};

TEST(PlacementChoiceOfAFile, TakesTheHeadersRuleOrRefusesItsAffineWithItsReason)
{
    const ChoiceCase cases[] = {
        // Centre placement takes the command line's voxel size, whatever the header holds.
        {"geo_sheared.nii", Placement::Centre, NiftiAffineProblem::kNone, PlacementRule::Centre, {0.5, 0.75, 2.5}},
        // No sform or qform: centred, pixdim the voxel size (as the fixture writes it).
        {"geo_none.nii", Placement::Header, NiftiAffineProblem::kNone, PlacementRule::CentreByPixdim, {1.5, 2.0, 3.0}},
        {"geo_qform_only.nii", Placement::Header, NiftiAffineProblem::kNone, PlacementRule::Header, {0, 0, 0}},
        {"geo_sheared.nii", Placement::Header, NiftiAffineProblem::kSheared, PlacementRule::Centre, {0, 0, 0}},
        {"geo_singular.nii", Placement::Header, NiftiAffineProblem::kSingular, PlacementRule::Centre, {0, 0, 0}},
        {"geo_sform_nan.nii", Placement::Header, NiftiAffineProblem::kNonFinite, PlacementRule::Centre, {0, 0, 0}},
    };
    for (const ChoiceCase& c : cases) {
        SourceFile file;
        ASSERT_TRUE(file.open(niftiFixturePath(c.file), SourceFormat::NiftiFile, c.placement)) << c.file;
        SourcePlacement choice;
        const NiftiAffineCheck check = choosePlacement(c.placement, file, choice);
        EXPECT_EQ(check.kind(), c.problem) << c.file;
        EXPECT_EQ(check.reason().empty(), c.problem == NiftiAffineProblem::kNone) << c.file;
        if (!check.ok())
            continue;
        EXPECT_EQ(choice.rule, c.rule) << c.file;
        if (c.rule == PlacementRule::Header)
            continue;
        double voxelSize[3];
        placementVoxelSize(choice.rule, kCommandLineVoxelSize, file.geometry(), voxelSize);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(voxelSize[k], c.voxelSize[k]) << c.file << " axis " << k;
    }
}

}  // namespace

}  // namespace slicegraft
