#ifndef SLICEGRAFT_WRITING_SLICE_WRITERS_H
#define SLICEGRAFT_WRITING_SLICE_WRITERS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcelem.h>

#include "geometry/centred_placement.h"
#include "pixels/pixel_words.h"
#include "writing/resliced_layouts.h"
#include "writing/slice_saving.h"
#include "writing/writing_status.h"

class DcmDataset;
class DcmFileFormat;

namespace slicegraft {

// The pixel data of the file saved last, kept to become the next file's. A
// same-geometry slice overwrites every word of its file's pixel data, so the
// next file of the same size can take over the value that the last one
// filled instead of having a new one made, which the toolkit clears first:
// the clearing and the stores into memory just cleared cost more than any
// other step of a slice but the copies into the page cache.
class RecycledPixelData {
public:
    // Takes the pixel data out of dataset, whose file is dropped next, when
    // they are an uncompressed value in memory of VR OW; keeps nothing
    // otherwise.
    void keepFrom(DcmDataset& dataset);

    // Puts the kept pixel data in place of dataset's own when these are still
    // on disk, of VR OW or OB, and of exactly the kept length, and gives
    // their words (every one of which the caller overwrites); null, with
    // dataset unchanged, otherwise.
    Uint16* takeOver(DcmDataset& dataset);

private:
    std::unique_ptr<DcmElement> kept_;
};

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
