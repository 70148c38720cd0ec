#ifndef SLICEGRAFT_WRITING_SAME_GEOMETRY_SLICE_WRITER_H
#define SLICEGRAFT_WRITING_SAME_GEOMETRY_SLICE_WRITER_H

#include <cstdint>

#include "pixels/pixel_words.h"
#include "writing/slice_output.h"
#include "writing/writing_status.h"

class DcmFileFormat;

namespace slicegraft {

class RecycledPixelData;

// Overwrites the pixel data of reference file s (the s-th of the ordered
// series) in place with the words of slice s of the volume, without reversal,
// and saves it as a new instance, its pixel data as 16-bit words (OW) whatever
// VR the reference stored them with; attempt.outputPath receives its path.
// Refuses, with the refusal as its reason and without saving, a slice index
// outside the volume, and a file that prepareReferenceFile refuses or whose
// pixel data are not exactly the slice's 2 x Rows x Columns bytes. A slice
// that the volume cannot deliver saves nothing and comes back as the volume's
// failure (SourceFailed, its reason). Given recycled, the file takes over the
// pixel data it keeps (those of the file saved before, see RecycledPixelData)
// when they fit, instead of a new value: the saved file is the same.
OutputStatus writeSameGeometrySlice(std::int32_t s, DcmFileFormat& file, SliceWords& volume, const SeriesOutput& output,
                                    SliceAttempt& attempt, RecycledPixelData* recycled = nullptr);

}  // namespace slicegraft

#endif
