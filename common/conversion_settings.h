#ifndef SLICEGRAFT_COMMON_CONVERSION_SETTINGS_H
#define SLICEGRAFT_COMMON_CONVERSION_SETTINGS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace slicegraft {

// Longest text that any settings field, path or working copy of an argument may hold.
constexpr std::size_t kMaxTextLength = 255;

inline bool fitsTextLimit(const std::string& text)
{
    return text.size() <= kMaxTextLength;
}

// How the volume is placed into the reference's patient frame: by its own
// header's geometry, or centred on the reference with the command line's
// voxel size. FromSource: the default of the source's format.
enum class Placement { FromSource, Header, Centre };

// The settings of one run. The command line fills them; the driver fills the
// output root when it is still empty; the series loader fills the series UID
// when none was given.
struct ConversionSettings {
    std::string referenceFolder;
    std::string sourcePath;
    std::string outputRoot;
    std::string seriesUid;
    double voxelSize[3] = {1.0, 1.0, 1.0};
    bool voxelSizeGiven[3] = {false, false, false};
    bool rescale = false;
    Placement placement = Placement::FromSource;
    bool recursive = false;   // --recursive: the reference folder's subfolders too
    bool listSeries = false;  // --list-series: list the folder's series and end
    // Written into every output file; unset, the reference's stay.
    std::optional<std::string> seriesDescription;
    std::optional<std::int32_t> seriesNumber;
    // Marks the output as derived (Image Type, Derivation Description, Source
    // Image Sequence).
    bool derived = false;
    // The root of the new Series and SOP Instance UIDs; empty for the toolkit's.
    std::string uidRoot;
    // --keep-values: the volume's own values in the pixels, with the rescale
    // that gives them back, in place of the map onto 0..2048.
    bool keepValues = false;
    std::string previewPath;  // --preview: the picture written after a complete run; empty for none
    // --volume: the source's 3-D volume to write, from 1 (a 4-D file holds
    // several along dim[4]).
    std::int32_t volume = 1;
    // --segmentation: one DICOM Segmentation object of the volume's labels in
    // place of the image series; --segment-labels names its label table,
    // --content-label and --content-creator its content identification
    // (empty for the defaults).
    bool segmentation = false;
    std::string segmentLabelsPath;
    std::string contentLabel;
    std::string contentCreator;
};

}  // namespace slicegraft

#endif
