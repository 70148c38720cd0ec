#ifndef SLICEGRAFT_OUTPUT_RESLICED_SLICE_WRITER_H
#define SLICEGRAFT_OUTPUT_RESLICED_SLICE_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "output/output_status.h"
#include "output/reference_geometry.h"
#include "output/slice_output.h"
#include "output/slice_words.h"

class DcmDataset;
class DcmFileFormat;

// Where the slices of a resliced series lie and which words of the volume
// each holds: the volume centred on the reference (ReferenceGeometry), or the
// volume's own grid placed by its header (OwnGridLayout).
class ReslicedLayout {
public:
    virtual ~ReslicedLayout() = default;
    // Rows, Columns and the image plane attributes of output slice b.
    virtual void putGeometry(DcmDataset& dataset, std::int32_t b) const = 0;
    // Output slice b as Rows * Columns 16-bit words, row after row.
    virtual VolumeStatus packPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words) const = 0;
};

// Slice Location of output slice b, which lies at position: (b * vz) * n_z +
// the geometry's base, except where the reference's normal n lies mostly
// across z (|n_z| < 0.5: sagittal and coronal series), where that formula
// gives every slice nearly one location; there position . n, the position
// along the normal.
double reslicedSliceLocation(std::int32_t b, const ReferenceGeometry& geometry, const double position[3]);

// Output slice b of the volume, reversed along x, y and z, as X*Y 16-bit
// words: the words of volume slice Z-1-b back to front.
VolumeStatus packReslicedPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words);

// The volume centred on the reference, as the geometry mapping places it:
// matrix, spacing, position, slice location and thickness from geometry,
// pixels reversed (packReslicedPixels). geometry must outlive the layout.
class CentredLayout : public ReslicedLayout {
public:
    explicit CentredLayout(const ReferenceGeometry& geometry) : geometry_(geometry) {}

    void putGeometry(DcmDataset& dataset, std::int32_t b) const override;
    VolumeStatus packPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words) const override;

private:
    const ReferenceGeometry& geometry_;
};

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
                                const ReferenceGeometry& geometry, const SeriesOutput& output,
                                SliceAttempt& attempt, std::vector<std::uint16_t>& sliceBuffer);

#endif
