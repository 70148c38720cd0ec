#ifndef SLICEGRAFT_WRITING_SLICE_SAVING_H
#define SLICEGRAFT_WRITING_SLICE_SAVING_H

#include <cstdint>
#include <functional>
#include <string>

#include "writing/pixel_module.h"
#include "writing/series_attributes.h"
#include "writing/writing_status.h"

class DcmFileFormat;

namespace slicegraft {

// What the writers offer whoever wants to see each output slice (the
// preview): called with slice index just before its file is saved, every
// attribute of the saved file put (its pixel module too), so that the words
// read as the saved file describes them.
using SliceAboutToBeSaved = std::function<void(std::int32_t index, DcmFileFormat& file)>;

// Where and as what the slices of a run are saved: the same for every slice.
struct SeriesOutput {
    std::string outputRoot;
    std::string seriesUid;
    SeriesAttributes series;         // written into every file beside the pixels
    PixelModule pixels;              // how every file describes its pixels
    SliceAboutToBeSaved beforeSave;  // empty when nobody asks
};

// One slice's attempt: the reference file it is made from (named in
// refusals and in the driver's error line), that file's instance (named by a
// derived series' Source Image Sequence), and the slice's output path, empty
// until the path is formed.
struct SliceAttempt {
    std::string referenceName;
    SourceInstance source;
    std::string outputPath;
};

// The file that the error line of a failed slice names: its output path once
// that was formed, else the reference file it came from.
const std::string& failedFileOf(const SliceAttempt& attempt);

// Where a file is written before it takes its own name.
enum class TemporaryFile {
    // An unnamed file in the folder (O_TMPFILE), which a kill leaves nowhere
    // and which is linked to its name once whole; where the kernel, the file
    // system or a missing /proc refuses one, Named.
    UnnamedWhereSupported,
    // The hidden temporary name (temporaryFileName) in the folder, renamed to
    // its own name once whole; a kill while it is written leaves it.
    Named,
};

// Saves file as folder/name, as the toolkit's saveFile with its default
// options would write it (the dataset's own transfer syntax, a file meta
// header made anew), through a stream that proves that every byte reached the
// file. The name only ever holds the whole file: it appears when the file is
// complete, replacing a file of that name as a rename does, or not at all. A
// failed save leaves nothing it wrote; an interruption (SIGINT, SIGTERM)
// neither (interruption_cleanup.h). The failure's reason is the system's.
OutputStatus saveWholeFile(DcmFileFormat& file, const std::string& folder, const std::string& name,
                           TemporaryFile temporary = TemporaryFile::UnnamedWhereSupported);

// The name an output file has while it is written where it has a name:
// hidden, and with an ending that no reader takes for DICOM
// (".NNN_<UID>.dcm.part").
std::string temporaryFileName(const std::string& outputName);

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
