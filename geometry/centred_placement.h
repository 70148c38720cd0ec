#ifndef SLICEGRAFT_GEOMETRY_CENTRED_PLACEMENT_H
#define SLICEGRAFT_GEOMETRY_CENTRED_PLACEMENT_H

#include <cstdint>
#include <string>

#include "common/status.h"
#include "common/vector3.h"
#include "geometry/image_plane.h"
#include "volume/volume_grid.h"

namespace slicegraft {

// The reference series' values that centred placement takes, as the
// reference reading gives them (reference/image_plane_reading.h).
struct CentredReference {
    std::int32_t fileCount = 0;
    // Whether the middle and the first file have data sets to read.
    bool hasFiles = false;
    // The middle file's plane (middleFileIndex): the file that describes the series.
    ImagePlane middle;
    double sliceThickness = 0.0;      // the middle file's; 0 when it cannot be read
    double firstSliceLocation = 0.0;  // the first file's; 0 when it cannot be read
    // Why the series cannot be resliced when some file's orientation differs
    // from the middle file's (it names the series and both files); empty when
    // every file has the middle file's orientation.
    std::string mixedOrientations;
};

// The reference series measured and the volume placed into its patient frame.
// Zero at start; placeCentred fills it as far as it gets. Counts and sizes
// are 32-bit: a series of more than 65,535 files is counted as it is.
struct CentredPlacement {
    std::int32_t refSliceCount = 0;
    std::int32_t refRows = 0;
    std::int32_t refColumns = 0;
    std::int32_t volumeDims[3] = {0, 0, 0};
    double sliceThickness = 0.0;
    // As stored in PixelSpacing: between rows (along y), then between columns (along x).
    double pixelSpacing[2] = {0.0, 0.0};
    Vector3 rowDirection;
    Vector3 columnDirection;
    // Each component holds a single-precision value (singlePrecisionNormal).
    Vector3 sliceNormal;
    double volumeVoxelSize[3] = {0.0, 0.0, 0.0};
    Vector3 outputOrigin;
    double sliceLocationBase = 0.0;
};

// u x w with both vectors and each component of the product rounded to
// single precision, computed with newmat: the normal the centred placement
// places its slices along.
Vector3 singlePrecisionNormal(const Vector3& u, const Vector3& w);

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

// Measures the reference series and places the centre of a volume of this
// grid (as it will be written: resampled already when -r asks for that) on
// the series' centre. Derived when every value was obtained, the slice normal
// has a direction and every file of the series has the middle file's
// orientation; placement is filled as far as the step got.
GeometryStatus placeCentred(const VolumeGrid& volume, const CentredReference& reference, CentredPlacement& placement);

// Same-geometry mode: the series has files, and the volume's x, y and z sizes
// are the reference's columns, rows and number of files.
bool isSameGeometry(const CentredPlacement& placement);

// ImagePositionPatient of output slice b: k = b - Z/2 steps of the volume's
// z voxel size along the normal from the origin (the middle slice lies on it).
Vector3 centredSlicePosition(const CentredPlacement& placement, std::int32_t b);

// Slice Location of output slice b, which lies at position: (b * vz) * n_z +
// the placement's base, except where the reference's normal n lies mostly
// across z (|n_z| < 0.5: sagittal and coronal series), where that formula
// gives every slice nearly one location; there position . n, the position
// along the normal.
double reslicedSliceLocation(std::int32_t b, const CentredPlacement& placement, const Vector3& position);

}  // namespace slicegraft

#endif
