#ifndef SLICEGRAFT_OUTPUT_REFERENCE_GEOMETRY_H
#define SLICEGRAFT_OUTPUT_REFERENCE_GEOMETRY_H

#include <cstdint>

// The reference series measured and the volume placed into its patient frame.
// Zero at start; the geometry mapping fills it as far as it gets. Counts and
// sizes are 32-bit: a series of more than 65,535 files is counted as it is.
struct ReferenceGeometry {
    std::int32_t refSliceCount = 0;
    std::int32_t refRows = 0;
    std::int32_t refColumns = 0;
    std::int32_t volumeDims[3] = {0, 0, 0};
    double sliceThickness = 0.0;
    // As stored in PixelSpacing: between rows (along y), then between columns (along x).
    double pixelSpacing[2] = {0.0, 0.0};
    double rowDirection[3] = {0.0, 0.0, 0.0};
    double columnDirection[3] = {0.0, 0.0, 0.0};
    // Each component holds a single-precision value.
    double sliceNormal[3] = {0.0, 0.0, 0.0};
    double volumeVoxelSize[3] = {0.0, 0.0, 0.0};
    double outputOrigin[3] = {0.0, 0.0, 0.0};
    double sliceLocationBase = 0.0;
};

#endif
