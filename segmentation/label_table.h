#ifndef SLICEGRAFT_SEGMENTATION_LABEL_TABLE_H
#define SLICEGRAFT_SEGMENTATION_LABEL_TABLE_H

#include <cstdint>
#include <map>
#include <string>

#include "segmentation/segmentation_status.h"

namespace slicegraft {

// The largest label value: the labels are counted in 32 bits.
constexpr double kLargestLabel = 4294967295.0;
// Segment Label is a long string (LO).
constexpr std::size_t kLongestSegmentLabel = 64;
constexpr int kColourComponents = 3;
constexpr int kLargestColourComponent = 255;

// How a segment was made (Segment Algorithm Type).
enum class SegmentAlgorithm { Automatic, Semiautomatic, Manual };

struct LabelLine {
    std::string label;                                   // Segment Label
    std::uint8_t colour[kColourComponents] = {0, 0, 0};  // R, G, B when hasColour
    bool hasColour = false;
    SegmentAlgorithm algorithm = SegmentAlgorithm::Automatic;
    std::string algorithmName;  // empty: the program's name (never for Manual)
    int lineNumber = 0;         // where the table names it
};

// The label table: a line each for the label values it names.
using LabelTable = std::map<std::uint32_t, LabelLine>;

// The table's text parsed. One line per label value, its fields separated by
// tabs:
//   VALUE  LABEL  [R,G,B  [ALGORITHM  [ALGORITHM-NAME]]]
// VALUE a whole number from 0 to 4294967295 (decimal digits); LABEL 1 to 64
// printable ASCII characters without a backslash, not all spaces; R,G,B three
// whole numbers from 0 to 255 joined by commas, or an empty field for no
// colour; ALGORITHM AUTOMATIC, SEMIAUTOMATIC or MANUAL (default AUTOMATIC);
// ALGORITHM-NAME 1 to 64 such characters (default the program's name; none
// with MANUAL). Empty lines and lines whose first character is '#' are
// skipped; a line may end in "\r\n". Fails (TableMalformed) at the first line
// that is not so, "line N: why", and for a value named twice.
SegmentationStatus parseLabelTable(const std::string& text, LabelTable& table);

// The table file read and parsed; TableUnreadable with the system's reason.
SegmentationStatus readLabelTable(const std::string& path, LabelTable& table);

}  // namespace slicegraft

#endif
