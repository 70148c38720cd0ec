#ifndef SLICEGRAFT_OUTPUT_INSTANCE_SAVING_H
#define SLICEGRAFT_OUTPUT_INSTANCE_SAVING_H

#include <cstdint>
#include <string>

class DcmFileFormat;

// Makes file a new instance of the run's series (its Series Instance UID, a new
// SOP Instance UID, InstanceNumber index + 1) and saves it as
// outputRoot/NNN_<SOP Instance UID>.dcm. outputPath receives that path as soon
// as it is formed. True when the file was saved.
bool saveOutputInstance(std::int32_t index, const std::string& seriesUid, DcmFileFormat& file,
                        const std::string& outputRoot, std::string& outputPath);

// The output file name of slice index: at least three digits, zero-filled.
std::string outputFileName(std::int32_t index, const std::string& sopInstanceUid);

#endif
