#ifndef SLICEGRAFT_OUTPUT_RESLICED_SLICE_WRITER_H
#define SLICEGRAFT_OUTPUT_RESLICED_SLICE_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "output/output_status.h"
#include "output/reference_geometry.h"
#include "output/slice_output.h"
#include "volume/float_volume.h"

class DcmFileFormat;

// Slice Location of output slice b, which lies at position: (b * vz) * n_z +
// the geometry's base, except where the reference's normal n lies mostly
// across z (|n_z| < 0.5: sagittal and coronal series), where that formula
// gives every slice nearly one location; there position . n, the position
// along the normal.
double reslicedSliceLocation(std::int32_t b, const ReferenceGeometry& geometry, const double position[3]);

// Slice b of the volume, reversed along x, y and z, as X*Y 16-bit words.
void packReslicedPixels(const FloatVolume& volume, std::uint16_t* words, std::int32_t b);

// Rewrites the template's matrix, spacing, position, slice location, thickness,
// slice spacing and file count (Spacing Between Slices and Images in
// Acquisition, where it has them) and pixel data (16-bit words, OW) for output slice b and saves it.
// sliceBuffer is reused from call to call. Refuses (with the refusal as its
// reason) a template of another pixel format or with compressed pixel data.
OutputStatus writeReslicedSlice(DcmFileFormat& templateFile, const FloatVolume& volume,
                                std::int32_t b, const ReferenceGeometry& geometry,
                                SliceOutput& output, std::vector<std::uint16_t>& sliceBuffer);

#endif
