#ifndef SLICEGRAFT_OUTPUT_RESLICED_SLICE_WRITER_H
#define SLICEGRAFT_OUTPUT_RESLICED_SLICE_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "output/geometry_mapping.h"
#include "output/output_status.h"
#include "output/resliced_layout.h"
#include "output/slice_output.h"
#include "output/slice_words.h"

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
                                const ReferenceGeometry& geometry, const SeriesOutput& output, SliceAttempt& attempt,
                                std::vector<std::uint16_t>& sliceBuffer);

}  // namespace slicegraft

#endif
