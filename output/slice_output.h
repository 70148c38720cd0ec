#ifndef SLICEGRAFT_OUTPUT_SLICE_OUTPUT_H
#define SLICEGRAFT_OUTPUT_SLICE_OUTPUT_H

#include <string>

// Where and as what the slices of a run are saved, and the path of the last
// save attempt (or of the refused reference file) for the driver's error line.
struct SliceOutput {
    std::string outputRoot;
    std::string seriesUid;
    std::string referenceName;   // names the reference file in refusal messages
    std::string lastPath;
};

// Prints the refusal in the error form; the driver's error line then names the
// reference file. Always false, the writers' result for a refused file.
bool refuseReferenceFile(SliceOutput& output, const std::string& message);

#endif
