/*
 * Reverses the numeric fields of a header record in place, following a table of runs that each
 * give an offset, a width and a count. The macro works out the runs from the record's declaration,
 * and the asserts tie that declaration to the byte positions in the file, so a moved or resized
 * field stops the build. A field without a run keeps its bytes, which is how the texts stay
 * readable after a reversal.
 */
#include "volume/analyze/analyze_header_fields.h"

#include <cstddef>

#include "volume/byte_swap.h"

namespace slicegraft {

// The record must lie exactly as in the file: it is read and written in one
// piece.
static_assert(sizeof(AnalyzeHeaderRecord) == kAnalyzeHeaderSize, "header record is not 348 bytes");
// One assert for each field, in file order, so the first to fail points at the place where the
// layout starts to differ.
static_assert(offsetof(AnalyzeHeaderRecord, sizeof_hdr) == 0, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, data_type) == 4, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, db_name) == 14, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, extents) == 32, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, session_error) == 36, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, regular) == 38, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, hkey_un0) == 39, "header layout");
// Eight 2-byte numbers fill bytes 40 to 55, and vox_units follows at 56.
static_assert(offsetof(AnalyzeHeaderRecord, dim) == 40, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, vox_units) == 56, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, cal_units) == 60, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, unused1) == 68, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, datatype) == 70, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, bitpix) == 72, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, dim_un0) == 74, "header layout");
// Eight 4-byte floats fill bytes 76 to 107, and vox_offset follows at 108.
static_assert(offsetof(AnalyzeHeaderRecord, pixdim) == 76, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, vox_offset) == 108, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, funused1) == 112, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, funused2) == 116, "header layout");
// Its position is fixed like the others, but it has no run in the table below, so a reversal
// leaves its four bytes alone.
static_assert(offsetof(AnalyzeHeaderRecord, funused3) == 120, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, cal_max) == 124, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, cal_min) == 128, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, compressed) == 132, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, verified) == 136, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, glmax) == 140, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, glmin) == 144, "header layout");
// From here to the end of the record no field has a run: the texts and the integers from views on
// keep the bytes they came with.
static_assert(offsetof(AnalyzeHeaderRecord, descrip) == 148, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, aux_file) == 228, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, orient) == 252, "header layout");
// An odd offset is fine for a char array, which needs no alignment; the 3 bytes of hist_un0 bring
// views back to a multiple of 4.
static_assert(offsetof(AnalyzeHeaderRecord, originator) == 253, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, generated) == 263, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, scannum) == 273, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, patient_id) == 283, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, exp_date) == 293, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, exp_time) == 303, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, hist_un0) == 313, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, views) == 316, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, vols_added) == 320, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, start_field) == 324, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, field_skip) == 328, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, omax) == 332, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, omin) == 336, "header layout");
static_assert(offsetof(AnalyzeHeaderRecord, smax) == 340, "header layout");
// The last field: 344 + 4 = 348, the full size of the record.
static_assert(offsetof(AnalyzeHeaderRecord, smin) == 344, "header layout");

namespace {

// count consecutive numeric fields of width bytes each, starting at offset.
struct ReversedFieldRun {
    // In bytes from the start of the record.
    std::size_t offset;
    // Width of one element, not of the whole field; only 2 and 4 are handled.
    int width;
    // 1 for a single number, 8 for the arrays dim and pixdim.
    int count;
};

// The count must be the field's real number of elements, because the width is the field's size
// divided by it. For pixdim, 32 bytes over 8 elements give width 4; a count of 1 there would give
// width 32, which the loop would treat as 4 and so reverse just the first float.
#define SLICEGRAFT_FIELD_RUN(field, count)                                                                             \
    ReversedFieldRun                                                                                                   \
    {                                                                                                                  \
        offsetof(AnalyzeHeaderRecord, field), sizeof(AnalyzeHeaderRecord::field) / (count), (count)                    \
    }

// In the order of the published byte-swapping routine.
const ReversedFieldRun kReversedFieldRuns[] = {
    SLICEGRAFT_FIELD_RUN(sizeof_hdr, 1), SLICEGRAFT_FIELD_RUN(extents, 1),    SLICEGRAFT_FIELD_RUN(session_error, 1),
    SLICEGRAFT_FIELD_RUN(dim, 8),        SLICEGRAFT_FIELD_RUN(unused1, 1),    SLICEGRAFT_FIELD_RUN(datatype, 1),
    SLICEGRAFT_FIELD_RUN(bitpix, 1),     SLICEGRAFT_FIELD_RUN(pixdim, 8),     SLICEGRAFT_FIELD_RUN(vox_offset, 1),
    SLICEGRAFT_FIELD_RUN(funused1, 1),   SLICEGRAFT_FIELD_RUN(funused2, 1),   SLICEGRAFT_FIELD_RUN(cal_max, 1),
    SLICEGRAFT_FIELD_RUN(cal_min, 1),    SLICEGRAFT_FIELD_RUN(compressed, 1), SLICEGRAFT_FIELD_RUN(verified, 1),
    SLICEGRAFT_FIELD_RUN(dim_un0, 1),    SLICEGRAFT_FIELD_RUN(glmax, 1),      SLICEGRAFT_FIELD_RUN(glmin, 1),
};

#undef SLICEGRAFT_FIELD_RUN

}  // namespace

// The same call serves both directions, since reversing twice restores the record. It does not
// test whether a reversal is needed; that is up to the caller.
void reverseHeaderFields(AnalyzeHeaderRecord& record)
{
    // The fields are handled as plain bytes, so a reversed float is never loaded as a number on
    // the way.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    for (const ReversedFieldRun& run : kReversedFieldRuns) {
        // Picks the swap by element width: dim goes through swapEach2 with 8 elements from byte
        // 40, pixdim through swapEach4 with 8 from byte 76.
        if (run.width == 2)
            swapEach2(bytes + run.offset, run.count);
        else
            swapEach4(bytes + run.offset, run.count);
    }
}

}  // namespace slicegraft
