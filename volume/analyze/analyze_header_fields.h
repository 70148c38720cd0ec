#ifndef SLICEGRAFT_VOLUME_ANALYZE_ANALYZE_HEADER_FIELDS_H
#define SLICEGRAFT_VOLUME_ANALYZE_ANALYZE_HEADER_FIELDS_H

#include "volume/analyze/analyze_header.h"

namespace slicegraft {

// Reverses the byte order of the numeric fields that the Analyze byte-swapping
// routine reverses: all of header_key and image_dimension except funused3;
// text fields and the numbers of data_history keep their bytes.
void reverseHeaderFields(AnalyzeHeaderRecord& record);

}  // namespace slicegraft

#endif
