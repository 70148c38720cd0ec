#ifndef SLICEGRAFT_OUTPUT_RESLICED_SLICE_WRITER_H
#define SLICEGRAFT_OUTPUT_RESLICED_SLICE_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "output/output_status.h"
#include "output/reference_geometry.h"
#include "output/slice_output.h"
#include "output/slice_words.h"

class DcmFileFormat;

// Slice Location of output slice b, which lies at position: (b * vz) * n_z +
// the geometry's base, except where the reference's normal n lies mostly
// across z (|n_z| < 0.5: sagittal and coronal series), where that formula
// gives every slice nearly one location; there position . n, the position
// along the normal.
double reslicedSliceLocation(std::int32_t b, const ReferenceGeometry& geometry, const double position[3]);

// Output slice b of the volume, reversed along x, y and z, as X*Y 16-bit
// words: the words of volume slice Z-1-b back to front.
VolumeStatus packReslicedPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words);

// Rewrites the template's matrix, spacing, position, slice location, thickness,
// slice spacing and file count (Spacing Between Slices and Images in
// Acquisition, where it has them) and pixel data (16-bit words, OW) for output slice b and saves it.
// sliceBuffer is reused from call to call. Refuses (with the refusal as its
// reason) a template of another pixel format or with compressed pixel data.
// A slice that the volume cannot deliver saves nothing and comes back as the
// volume's failure (sourceFailed, its reason).
OutputStatus writeReslicedSlice(DcmFileFormat& templateFile, SliceWords& volume, std::int32_t b,
                                const ReferenceGeometry& geometry, SliceOutput& output,
                                std::vector<std::uint16_t>& sliceBuffer);

#endif
