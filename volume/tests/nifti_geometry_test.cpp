/*
 * Builds affines by hand and checks the sign change from RAS to LPS and the sorting of affines
 * into usable, non-finite, singular and sheared. Literal rows become an affine in affineOf, and
 * singlePrecision derives a rounded copy. The second test runs a table of cases through
 * checkNiftiAffine and compares the kind, ok() and the reason text.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "volume/nifti/nifti_geometry.h"

namespace slicegraft {

namespace {

// Takes a reference to an array of exactly three rows of four, so a call can pass nested braces.
NiftiAffine affineOf(const double (&rows)[3][4])
{
    NiftiAffine affine;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            affine.m[row][column] = rows[row][column];
    return affine;
}

// A rotation by 30 degrees about z, the axes 0.8, 0.9 and 2.5 mm long.
constexpr double kCos30 = 0.8660254037844387;
constexpr double kSin30 = 0.5;
const double kOblique[3][4] = {
    {0.8 * kCos30, -0.9 * kSin30, 0.0, -100.5}, {0.8 * kSin30, 0.9 * kCos30, 0.0, 20.25}, {0.0, 0.0, 2.5, 33.0}};

// Each element goes through float and back, which moves it by up to 6e-8 of its value. The rotated
// axes are then no longer exactly perpendicular, but their cosine stays far below the 5e-5
// accepted in the table.
NiftiAffine singlePrecision(const NiftiAffine& affine)
{
    NiftiAffine rounded = affine;
    for (auto& row : rounded.m)
        for (double& element : row)
            element = static_cast<float>(element);
    return rounded;
}

struct Case {
    const char* what;
    NiftiAffine affine;
    NiftiAffineProblem problem;
    const char* reason;  // a part of the reason text; empty when usable
};

}  // namespace

TEST(NiftiGeometry, LpsNegatesTheXAndYRows)
{
    // Voxel (0, 0, 0) at RAS (10, 20, 30) is at LPS (-10, -20, 30); the i
    // axis, towards RAS +x (the patient's right), points to LPS -x.
    const NiftiAffine ras = affineOf({{2.0, 0.0, 0.0, 10.0}, {0.0, 3.0, 0.5, 20.0}, {0.0, 0.0, 4.0, 30.0}});
    // Negation is exact, so the comparison needs no tolerance; a zero that becomes -0.0 still
    // equals 0.0.
    const NiftiAffine lps = rasToLps(ras);
    const double expected[3][4] = {{-2.0, 0.0, 0.0, -10.0}, {0.0, -3.0, -0.5, -20.0}, {0.0, 0.0, 4.0, 30.0}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(lps.m[row][column], expected[row][column]) << row << "," << column;
}

TEST(NiftiGeometry, AffinesAreCheckedForWhatPlacementNeeds)
{
    // Squaring 1e300 overflows a double, so the huge affine tests that an overflow on the way is
    // not taken for a bad affine. The k axis (1, 1, 0) has length but is the sum of i and j, hence
    // singular. With j = (0, 1, 0) and k = (0, 0.5, 1) the cosine is 0.5 / sqrt(1.25) = 0.447, or
    // 63.4349 degrees. Reasons count from 1: the NaN in m[0][1] is row 1, column 2.
    const Case cases[] = {
        {"identity", affineOf({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}), NiftiAffineProblem::kNone, ""},
        {"oblique", affineOf(kOblique), NiftiAffineProblem::kNone, ""},
        {"oblique in single precision", singlePrecision(affineOf(kOblique)), NiftiAffineProblem::kNone, ""},
        {"left-handed", affineOf({{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}), NiftiAffineProblem::kNone, ""},
        {"huge but finite", affineOf({{1e300, 0, 0, 0}, {0, 1e300, 0, 0}, {0, 0, 1e300, 0}}), NiftiAffineProblem::kNone,
         ""},
        // cos(i, j) = 5e-5, within the tolerance; 2e-4 beyond it.
        {"slight shear", affineOf({{1, 5e-5, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}), NiftiAffineProblem::kNone, ""},
        {"shear of i and j", affineOf({{1, 2e-4, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}), NiftiAffineProblem::kSheared,
         "its i and j axes are 89.9885 degrees apart (|cosine| 0.0002"},
        {"shear of j and k", affineOf({{1, 0, 0, 0}, {0, 1, 0.5, 0}, {0, 0, 1, 0}}), NiftiAffineProblem::kSheared,
         "its j and k axes are 63.4349 degrees apart"},
        {"zero k axis", affineOf({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}}), NiftiAffineProblem::kSingular,
         "the affine's k axis has zero length"},
        {"k in the ij plane", affineOf({{1, 0, 1, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}}), NiftiAffineProblem::kSingular,
         "lie in one plane"},
        {"NaN", affineOf({{1, NAN, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}), NiftiAffineProblem::kNonFinite,
         "the affine holds nan in row 1, column 2"},
        {"infinite offset", affineOf({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -INFINITY}}),
         NiftiAffineProblem::kNonFinite, "the affine holds -inf in row 3, column 4"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        const NiftiAffineCheck check = checkNiftiAffine(entry.affine);
        EXPECT_EQ(static_cast<int>(check.kind()), static_cast<int>(entry.problem)) << check.reason();
        EXPECT_EQ(check.ok(), entry.problem == NiftiAffineProblem::kNone);
        if (entry.problem == NiftiAffineProblem::kNone)
            EXPECT_EQ(check.reason(), "");
        else
            EXPECT_NE(check.reason().find(entry.reason), std::string::npos) << check.reason();
    }
}

}  // namespace slicegraft
