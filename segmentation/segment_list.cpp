/*
 * Joins the labels found in the volume with the label table to form the numbered segments. Each
 * label starts with default values, which its table line, if there is one, replaces. Table lines
 * without a matching label become notes, not failures.
 */
#include "segmentation/segment_list.h"

#include <algorithm>
#include <cmath>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmiod/cielabutil.h>

namespace slicegraft {

namespace {

constexpr double kLargestDicomLab = 65535.0;

// Clamps before rounding so that the cast cannot wrap: -0.3 gives 0 and 65535.7 gives 65535.
std::uint16_t roundedLab(double value)
{
    const double clamped = value < 0.0 ? 0.0 : (value > kLargestDicomLab ? kLargestDicomLab : value);
    return static_cast<std::uint16_t>(std::lround(clamped));
}

}  // namespace

void rgbToDicomLab(const std::uint8_t (&rgb)[kColourComponents], std::uint16_t (&lab)[kColourComponents])
{
    double L = 0.0, a = 0.0, b = 0.0;
    // The toolkit takes the RGB components as fractions from 0 to 1, hence the division by 255.
    IODCIELabUtil::rgb2DicomLab(L, a, b, rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0);
    lab[0] = roundedLab(L);
    lab[1] = roundedLab(a);
    lab[2] = roundedLab(b);
}

SegmentationStatus listSegments(const std::vector<std::uint32_t>& labels, const LabelTable& table,
                                const std::string& programName, std::vector<SegmentEntry>& segments,
                                std::vector<std::string>& notes)
{
    segments.clear();
    // Checked before numbering: with at most 65535 labels, n + 1 below fits its 16 bits.
    if (labels.size() > kMostSegments)
        return SegmentationStatus::failed(SegmentationFailure::TooManySegments,
                                          "The volume holds " + std::to_string(labels.size()) +
                                              " labels; a Segmentation object holds at most " +
                                              std::to_string(kMostSegments) + " segments");
    for (std::size_t n = 0; n < labels.size(); ++n) {
        SegmentEntry entry;
        entry.number = static_cast<std::uint16_t>(n + 1);
        entry.label = labels[n];
        // Defaults for a label that the table does not name; label 7 becomes "Segment 7".
        entry.segmentLabel = "Segment " + std::to_string(labels[n]);
        entry.algorithmName = programName;
        const auto line = table.find(labels[n]);
        if (line != table.end()) {
            entry.segmentLabel = line->second.label;
            entry.algorithm = line->second.algorithm;
            // A manual segment carries no algorithm name, so the program name set above must be
            // removed.
            if (entry.algorithm == SegmentAlgorithm::Manual)
                entry.algorithmName.clear();
            else if (!line->second.algorithmName.empty())
                entry.algorithmName = line->second.algorithmName;
            entry.hasColour = line->second.hasColour;
            for (int c = 0; c < kColourComponents; ++c)
                entry.rgb[c] = line->second.colour[c];
            // Without a colour cieLab stays at zero, so hasColour must be consulted before using
            // it.
            if (entry.hasColour)
                rgbToDicomLab(entry.rgb, entry.cieLab);
        }
        segments.push_back(entry);
    }
    // The binary search needs labels in ascending order. With labels 3 and 7, a table line for 5
    // yields a note. Notes are appended; what the caller already holds there is kept.
    for (const auto& [value, line] : table)
        if (!std::binary_search(labels.begin(), labels.end(), value))
            notes.push_back("Label table line " + std::to_string(line.lineNumber) + ": the volume holds no voxel of " +
                            std::to_string(value) + "; the line is ignored");
    return SegmentationStatus::done();
}

}  // namespace slicegraft
