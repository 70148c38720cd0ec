#ifndef SLICEGRAFT_PREVIEW_PREVIEW_SAMPLING_H
#define SLICEGRAFT_PREVIEW_PREVIEW_SAMPLING_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/preview_slice.h"
#include "preview/preview_status.h"

namespace slicegraft {

// The reference slice at the same position as an output slice: the one whose
// plane is nearest to the output slice's centre, measured along that
// reference plane's own normal; the first of equally near ones. Planes that
// checkSlicePlane refuses are passed over. Fails when the output plane is
// refused or no reference plane is usable.
PreviewStatus nearestReferenceSlice(const std::vector<SlicePlane>& referencePlanes, const SlicePlane& outputPlane,
                                    std::size_t& index);

// Some pixels of a slice's grid: pixel (y, x) of the selection is grid pixel
// (rows[y], columns[x]). A panel samples only the grid pixels it shows.
struct GridSelection {
    std::vector<int> rows;
    std::vector<int> columns;
};

// Every pixel of the grid, in order.
GridSelection wholeGrid(const SlicePlane& grid);

// Stored values at the pixels of a selection: value y·columns + x belongs to
// selected pixel (y, x); a pixel not covered holds 0.
struct SampledSlice {
    std::uint16_t rows = 0;  // rows and columns of the selection
    std::uint16_t columns = 0;
    std::vector<std::int32_t> values;
    std::vector<std::uint8_t> covered;  // 1 where the value came from the source slice
};

// The reference slice sampled at the selected pixels of grid by world
// position, nearest neighbour: grid pixel (i, j) has its centre P
// (pixelCentre), projected onto the reference plane, at reference column
// ((P - position) · row axis) / spacingBetweenColumns and row
// ((P - position) · column axis) / spacingBetweenRows; each is rounded half up
// (floor(x + 0.5)). A pixel whose rounded column or row falls outside the
// reference slice is not covered. The distance of P from the reference plane
// is not looked at: the caller chose the plane with nearestReferenceSlice.
// Fails when a slice is refused or the selection reaches beyond the grid.
PreviewStatus sampleOntoGrid(const PreviewSliceImage& reference, const SlicePlane& grid, const GridSelection& shown,
                             SampledSlice& sampled);

// The slice's own stored values at the selected pixels of its grid, every one covered.
PreviewStatus storedValuesOf(const PreviewSliceImage& image, const GridSelection& shown, SampledSlice& values);

}  // namespace slicegraft

#endif
