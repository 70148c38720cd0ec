#ifndef SLICEGRAFT_SEGMENTATION_FRAME_PLANES_H
#define SLICEGRAFT_SEGMENTATION_FRAME_PLANES_H

#include <cstdint>
#include <vector>

#include "common/vector3.h"

namespace slicegraft {

// Where the frames of a segmentation lie: plane s holds slice s of the label
// source (columns along x, rows along y), its pixel (row i, column j) at
//   positions[s] + j * pixelSpacing[1] * rowCosines + i * pixelSpacing[0] * columnCosines.
// The planes lie in the order along their normal that the reference's files
// or the volume's slices have.
struct FramePlanes {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    double pixelSpacing[2] = {0.0, 0.0};  // as PixelSpacing stores it: between rows, then between columns
    double sliceThickness = 0.0;          // 0: not known, left out
    Vector3 rowCosines;
    Vector3 columnCosines;
    std::vector<Vector3> positions;
    // Plane s lies on reference file referenceFiles[s] (of the ordered
    // series), which its frames are derived from; empty when the planes are
    // the volume's own.
    std::vector<std::int32_t> referenceFiles;
};

}  // namespace slicegraft

#endif
