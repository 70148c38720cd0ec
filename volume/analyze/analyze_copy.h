#ifndef SLICEGRAFT_VOLUME_ANALYZE_ANALYZE_COPY_H
#define SLICEGRAFT_VOLUME_ANALYZE_ANALYZE_COPY_H

#include <string>

#include "volume/slice_buffer.h"
#include "volume/slice_source.h"

namespace slicegraft {

// Writes the source as an Analyze pair of 32-bit float elements in host byte
// order (dim 4: nx, ny, nz, 1; pixdim 1..3 the voxel size when the source has
// one), a band of rows at a time through buffer (one band, see slice_buffer.h). The header is written
// first; when it cannot be created, nothing else is. False when a file
// cannot be written, a slice cannot be read, or a size exceeds the 16 bits a
// header holds (then no file is created).
bool writeAnalyzeCopy(SliceSource& source, SliceBuffer& buffer, const std::string& path);

}  // namespace slicegraft

#endif
