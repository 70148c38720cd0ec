#ifndef SLICEGRAFT_WRITING_RESLICED_SLICE_WRITER_H
#define SLICEGRAFT_WRITING_RESLICED_SLICE_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/centred_placement.h"
#include "pixels/pixel_words.h"
#include "writing/resliced_layout.h"
#include "writing/slice_output.h"
#include "writing/writing_status.h"

class DcmFileFormat;

namespace slicegraft {

// Rewrites the template's geometry (the layout's attributes) and pixel data
// (16-bit words, OW) for output slice b and saves it; attempt.outputPath
// receives its path. sliceBuffer is reused from call to call. Refuses (with
// the refusal as its reason) a template that prepareReferenceFile refuses. A
// slice that the volume cannot deliver saves nothing and comes back as the
// volume's failure (SourceFailed, its reason).
OutputStatus writeReslicedSlice(DcmFileFormat& templateFile, SliceWords& volume, std::int32_t b,
                                const ReslicedLayout& layout, const SeriesOutput& output, SliceAttempt& attempt,
                                std::vector<std::uint16_t>& sliceBuffer);

// The same with the volume centred on the reference (CentredLayout).
OutputStatus writeReslicedSlice(DcmFileFormat& templateFile, SliceWords& volume, std::int32_t b,
                                const CentredPlacement& geometry, const SeriesOutput& output, SliceAttempt& attempt,
                                std::vector<std::uint16_t>& sliceBuffer);

}  // namespace slicegraft

#endif
