#ifndef SLICEGRAFT_PREVIEW_TESTS_PREVIEW_MARKER_CASE_H
#define SLICEGRAFT_PREVIEW_TESTS_PREVIEW_MARKER_CASE_H

#include <vector>

#include "preview/preview_picture.h"

namespace slicegraft {

// The synthetic case of the picture tests, chosen the way the driver chooses:
// previewSliceIndices of the output series, nearestReferenceSlice for each.
//
// Reference: 10 axial slices of 40 columns × 30 rows at 1 mm, position
// (-20, -15, 2k) for slice k, every pixel 100 but two markers of 1100: slice
// 5 at (row 12, column 25), world (5, -3, 10), and slice 9 at (row 22,
// column 37), world (17, 7, 18).
// Output: 5 axial slices of 20 columns × 12 rows at 2 mm, position
// (-13, -13, 0.5 + 4.75 b) for slice b, every pixel 0 but markers of 2048:
// slice 2 at (row 5, column 9), world (5, -3, 10), the reference's marker;
// slice 0 at (row 2, column 3), where the reference has none.
// Output pixel (r, c) lies on reference column 7 + 2c and row 2 + 2r, so
// output columns 17 to 19 lie beyond the reference. The preview shows
// output slices 0, 2 and 4 over reference slices 0, 5 and 9.
std::vector<PreviewRow> markerCaseRows();

}  // namespace slicegraft

#endif
