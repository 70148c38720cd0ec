#ifndef SLICEGRAFT_OUTPUT_PREVIEW_SAMPLING_H
#define SLICEGRAFT_OUTPUT_PREVIEW_SAMPLING_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/preview_slice_image.h"
#include "output/preview_slice_plane.h"
#include "output/preview_status.h"

// The reference slice at the same position as an output slice: the one whose
// plane is nearest to the output slice's centre, measured along that
// reference plane's own normal; the first of equally near ones. Planes that
// checkSlicePlane refuses are passed over. Fails when the output plane is
// refused or no reference plane is usable.
PreviewStatus nearestReferenceSlice(const std::vector<SlicePlane>& referencePlanes,
                                    const SlicePlane& outputPlane, std::size_t& index);

// Stored values on a slice's pixel grid: value i·columns + j belongs to grid
// pixel (i, j); a pixel not covered holds 0.
struct SampledSlice {
    std::uint16_t rows = 0;
    std::uint16_t columns = 0;
    std::vector<std::int32_t> values;
    std::vector<std::uint8_t> covered;   // 1 where the value came from the source slice
};

// The reference slice sampled onto grid by world position, nearest neighbour:
// grid pixel (i, j) has its centre P (pixelCentre), projected onto the
// reference plane, at reference column ((P - position) · row axis) /
// spacingBetweenColumns and row ((P - position) · column axis) /
// spacingBetweenRows; each is rounded half up (floor(x + 0.5)). A pixel whose
// rounded column or row falls outside the reference slice is not covered.
// The distance of P from the reference plane is not looked at: the caller
// chose the plane with nearestReferenceSlice.
PreviewStatus sampleOntoGrid(const PreviewSliceImage& reference, const SlicePlane& grid, SampledSlice& sampled);

// The slice's own stored values on its own grid, every pixel covered.
PreviewStatus storedValuesOf(const PreviewSliceImage& image, SampledSlice& values);

#endif
