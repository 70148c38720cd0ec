#ifndef SLICEGRAFT_REFERENCE_IMAGE_PLANE_READING_H
#define SLICEGRAFT_REFERENCE_IMAGE_PLANE_READING_H

#include <cstdint>
#include <string>

#include "geometry/centred_placement.h"
#include "geometry/image_plane.h"
#include "geometry/placement_grids.h"
#include "reference/reference_series.h"
#include "volume/volume_grid.h"

class DcmItem;

namespace slicegraft {

// The one reader of a file's image plane: Rows, Columns, Pixel Spacing,
// Image Orientation (Patient) and Image Position (Patient), each with whether
// it could be read. A null data set has none of them.
ImagePlane readImagePlane(DcmItem* dataset);

// Index of the first file of the series whose Image Orientation (Patient)
// differs from plane's by more than kOrientationTolerance; -1 when none does.
// Files whose orientation cannot be read are passed over.
std::int32_t findOtherOrientation(const ReferenceSeries& series, const ImagePlane& plane);

// The series' values for centred placement (placeCentred), read from its
// middle and first file, with every file's orientation compared with the
// middle file's.
CentredReference readCentredReference(const ReferenceSeries& series);

// The series read and the volume centred on it: placeCentred of
// readCentredReference.
GeometryStatus deriveGeometry(const VolumeGrid& volume, const ReferenceSeries& series, CentredPlacement& placement);

// The ordered series' grid for header placement: Rows, Columns, Pixel
// Spacing and Image Orientation (Patient) of the middle file (the file that
// describes the series, as for centred placement), and the Image Position
// (Patient) of every file in the series' order. False, with the reason in
// words, for a series without files, a value that cannot be read (naming the
// file and the attribute), or files that mix orientations. Whether the
// values make a usable grid is the placement's check (describeReference).
bool readReferenceGrid(const ReferenceSeries& series, ReferenceGrid& grid, std::string& problem);

}  // namespace slicegraft

#endif
