#ifndef SLICEGRAFT_WRITING_INSTANCE_SAVING_H
#define SLICEGRAFT_WRITING_INSTANCE_SAVING_H

#include <cstdint>
#include <string>

#include "writing/series_attributes.h"
#include "writing/slice_output.h"
#include "writing/whole_file_saving.h"
#include "writing/writing_status.h"

class DcmFileFormat;

namespace slicegraft {

// Makes file a new instance of the run's series (the series' attributes with
// source as the instance it was made from, its Series Instance UID, a new SOP
// Instance UID from series.instanceUids,
// InstanceNumber index + 1) and saves it as outputRoot/NNN_<SOP Instance
// UID>.dcm. outputPath receives that path as soon as it is formed.
// beforeSave, when given, is called with the slice as it is about to be
// saved, every attribute put.
//
// The file is saved by saveWholeFile, so that no output name ever holds a
// cut file and a failed or interrupted save leaves nothing.
OutputStatus saveOutputInstance(std::int32_t index, const std::string& seriesUid, DcmFileFormat& file,
                                const std::string& outputRoot, std::string& outputPath,
                                const SeriesAttributes& series = SeriesAttributes(),
                                const SourceInstance& source = SourceInstance(),
                                const SliceAboutToBeSaved& beforeSave = SliceAboutToBeSaved());

// The output file name of slice index: at least three digits, zero-filled.
std::string outputFileName(std::int32_t index, const std::string& sopInstanceUid);

}  // namespace slicegraft

#endif
