#ifndef SLICEGRAFT_SEGMENTATION_SEGMENTATION_WRITER_H
#define SLICEGRAFT_SEGMENTATION_SEGMENTATION_WRITER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reference/reference_series.h"
#include "segmentation/frame_planes.h"
#include "segmentation/segment_list.h"
#include "segmentation/segmentation_status.h"
#include "volume/slice_source.h"

namespace slicegraft {

// What the command line says of the object.
struct SegmentationRequest {
    std::optional<std::string> seriesDescription;  // unset: kDefaultSegmentationDescription
    std::optional<std::int32_t> seriesNumber;      // unset: the reference's
    std::string uidRoot;                           // empty: the toolkit's
    std::string contentLabel;                      // Content Label (CS)
    std::string contentCreator;                    // Content Creator's Name (PN)
    std::string programName;                       // Manufacturer, model and the default algorithm name
    std::string programVersion;                    // Software Versions
};

constexpr const char* kDefaultSegmentationDescription = "Segmentation";

// What was written.
struct SegmentationOutcome {
    std::string fileName;  // in the output folder
    std::int64_t frameCount = 0;
    std::vector<std::uint32_t> labelsWithoutFrames;  // labels no plane holds (resampled away)
};

// The Segmentation object of labels (slice s on plane s of planes, its
// voxels the segments' label values or 0) written into outputFolder as
// 000_<SOP Instance UID>.dcm, whole or not at all: Patient, Study and Frame
// of Reference from the middle file of series, a new series, Referenced
// Series naming every file of series when the planes lie on them (an object
// on the volume's own grid references no instance), one binary frame for each segment and
// plane that holds at least one of its voxels (a frame of none is left out),
// planes on reference files derived from them. Fails (SourceFailed) as the
// source does or for a voxel that is no segment's label, (ToolkitRefused)
// where the toolkit refuses a value, (SaveFailed) as the save does.
SegmentationStatus writeSegmentation(SliceSource& labels, const FramePlanes& planes,
                                     const std::vector<SegmentEntry>& segments, const ReferenceSeries& series,
                                     const SegmentationRequest& request, const std::string& outputFolder,
                                     SegmentationOutcome& outcome);

}  // namespace slicegraft

#endif
