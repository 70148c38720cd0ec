#ifndef SLICEGRAFT_SEGMENTATION_SEGMENT_LIST_H
#define SLICEGRAFT_SEGMENTATION_SEGMENT_LIST_H

#include <cstdint>
#include <string>
#include <vector>

#include "segmentation/label_table.h"
#include "segmentation/segmentation_status.h"

namespace slicegraft {

// The most segments one Segmentation object holds (Segment Number is 16-bit).
constexpr std::size_t kMostSegments = 65535;

// One segment: Segment Number number (from 1), the voxels of value label.
struct SegmentEntry {
    std::uint16_t number = 0;
    std::uint32_t label = 0;
    std::string segmentLabel;  // the table's, or "Segment <label>"
    bool hasColour = false;
    std::uint8_t rgb[kColourComponents] = {0, 0, 0};
    std::uint16_t cieLab[kColourComponents] = {0, 0, 0};  // Recommended Display CIELab Value
    SegmentAlgorithm algorithm = SegmentAlgorithm::Automatic;
    std::string algorithmName;  // Segment Algorithm Name; empty for Manual
};

// The segments of the volume's labels (increasing, none 0), numbered 1, 2,
// ... in that order, described by the table where it has a line for the
// label. notes gets a line for each table line whose value is not among the
// labels. Fails (TooManySegments) for more labels than kMostSegments.
SegmentationStatus listSegments(const std::vector<std::uint32_t>& labels, const LabelTable& table,
                                const std::string& programName, std::vector<SegmentEntry>& segments,
                                std::vector<std::string>& notes);

// sRGB (0..255 each) as DICOM's CIELab (0..65535 each), the toolkit's conversion, rounded.
void rgbToDicomLab(const std::uint8_t (&rgb)[kColourComponents], std::uint16_t (&lab)[kColourComponents]);

}  // namespace slicegraft

#endif
