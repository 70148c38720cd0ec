#ifndef SLICEGRAFT_GEOMETRY_CENTRED_PLACEMENT_H
#define SLICEGRAFT_GEOMETRY_CENTRED_PLACEMENT_H

#include <cstdint>
#include <string>

#include <newmat/newmat.h>

#include "reference/reference_series.h"
#include "volume/volume_grid.h"

#include "common/status.h"

namespace slicegraft {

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

// u × w of two 3-element vectors, each component rounded to single precision.
NEWMAT::ColumnVector crossproduct(const NEWMAT::ColumnVector& u, const NEWMAT::ColumnVector& w);

// Index of the file whose attributes describe the series: the single middle
// file of an odd count, the lower of the two middle files of an even one.
int middleFileIndex(std::int32_t fileCount);

// Why the geometry could not be derived.
enum class GeometryFailure {
    None,
    Unusable,           // a value missing or unusable, or a placement beyond the range of
                        // numbers: the driver's position/orientation error, no reason
    MixedOrientations,  // the files lie in more than one orientation; the reason names two
};

// The outcome of deriving the geometry: derived, or the failure with its reason.
using GeometryStatus = Status<GeometryFailure>;

// Measures the ordered reference series and places the centre of a volume of
// this grid (as it will be written: resampled already when -r asks for that)
// on the series' centre. Derived when every value was obtained, the slice
// normal has a direction and every file of the series has the middle file's
// orientation; geometry is filled as far as the step got.
GeometryStatus deriveGeometry(const VolumeGrid& volume, const ReferenceSeries& series, ReferenceGeometry& geometry);

// Same-geometry mode: the series has files, and the volume's x, y and z sizes
// are the reference's columns, rows and number of files.
bool isSameGeometry(const ReferenceGeometry& geometry);

}  // namespace slicegraft

#endif
