#ifndef SLICEGRAFT_REFERENCE_REFERENCE_SERIES_H
#define SLICEGRAFT_REFERENCE_REFERENCE_SERIES_H

#include <cstdint>
#include <vector>

#include "reference/reference_file.h"

namespace slicegraft {

// The loaded files of the selected series and echo time, in acceptance order
// until ordered (orderReferenceSeries). Owns the files; a file can be freed
// early (its path stays) once it is no longer needed.
class ReferenceSeries {
public:
    std::int32_t count() const;
    bool empty() const;

    // Appends reference; false, with the series as it was, when there is no
    // memory for one more.
    bool add(ReferenceFile reference);

    ReferenceFile& operator[](std::int32_t index);
    const ReferenceFile& operator[](std::int32_t index) const;
    // The loaded file at index; null once freed.
    DcmFileFormat* file(std::int32_t index) const;

private:
    std::vector<ReferenceFile> files_;
};

}  // namespace slicegraft

#endif
