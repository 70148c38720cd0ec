/*
 * Turns the tab-separated label table into a map from label value to its description. The file is
 * read whole, cut into lines, and each line is split into fields that are checked from left to
 * right. The first fault ends the parse with a message naming the line. A line enters the map only
 * after all its fields have passed.
 */
#include "segmentation/label_table.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace slicegraft {

namespace {

// Recognised only as the first character; a '#' after a space is parsed as data.
constexpr char kCommentMark = '#';
constexpr std::size_t kMaxFields = 5;
// Counts leading zeros too, so an eleven-digit 00000000001 is refused.
constexpr std::size_t kValueDigits = 10;  // 4294967295

SegmentationStatus lineFault(int lineNumber, const std::string& why)
{
    return SegmentationStatus::failed(SegmentationFailure::TableMalformed,
                                      "Label table line " + std::to_string(lineNumber) + ": " + why);
}

// Keeps empty fields, so positions stay fixed: "7", tab, "Liver", tab gives three fields, the last
// one empty. The result has at least one field, even for empty text.
std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

bool allDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Digits and length are checked before the conversion because std::stoull throws on text without a
// number and on overflow, and would accept a sign or leading spaces. With the limits used here, at
// most ten digits, the conversion cannot overflow; 4294967296 then fails on the range.
bool parseWhole(const std::string& text, std::size_t maxDigits, unsigned long long largest, unsigned long long& value)
{
    if (!allDigits(text) || text.size() > maxDigits)
        return false;
    value = std::stoull(text);
    return value <= largest;
}

// Printable ASCII without a backslash (the value separator), 1 to 64 of them,
// not all spaces.
bool isLongStringText(const std::string& text)
{
    if (text.empty() || text.size() > kLongestSegmentLabel)
        return false;
    bool nonSpace = false;
    for (const char c : text) {
        // Bytes above 127 are refused whether char is signed or not: they are either negative, so
        // below the space, or above '~'.
        if (c < ' ' || c > '~' || c == '\\')
            return false;
        nonSpace = nonSpace || c != ' ';
    }
    return nonSpace;
}

// Splits at commas and needs exactly three parts, so "255,0" and "255,,0" both fail. A failure may
// leave some components already written; hasColour is set last, so it is true only for a complete
// colour.
bool parseColour(const std::string& text, LabelLine& line)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (parts.size() != kColourComponents)
        return false;
    for (int c = 0; c < kColourComponents; ++c) {
        unsigned long long component = 0;
        if (!parseWhole(parts[c], 3, kLargestColourComponent, component))
            return false;
        line.colour[c] = static_cast<std::uint8_t>(component);
    }
    line.hasColour = true;
    return true;
}

// The match is exact and case-sensitive, and an empty field fails, so a line that gives an
// algorithm name must spell out the algorithm before it.
bool parseAlgorithm(const std::string& text, SegmentAlgorithm& algorithm)
{
    if (text == "AUTOMATIC")
        algorithm = SegmentAlgorithm::Automatic;
    else if (text == "SEMIAUTOMATIC")
        algorithm = SegmentAlgorithm::Semiautomatic;
    else if (text == "MANUAL")
        algorithm = SegmentAlgorithm::Manual;
    else
        return false;
    return true;
}

SegmentationStatus parseLine(const std::string& text, int lineNumber, LabelTable& table)
{
    const std::vector<std::string> fields = splitFields(text);
    if (fields.size() < 2)
        return lineFault(lineNumber, "a value and a label, separated by a tab, are needed");
    if (fields.size() > kMaxFields)
        return lineFault(lineNumber, "more than 5 fields (value, label, colour, algorithm, algorithm name)");
    unsigned long long value = 0;
    // Accepts 0 as well; scanLabels never lists it, so listSegments turns such a line into a note.
    if (!parseWhole(fields[0], kValueDigits, static_cast<unsigned long long>(kLargestLabel), value))
        return lineFault(lineNumber, "the value \"" + fields[0] + "\" is not a whole number from 0 to 4294967295");
    LabelLine line;
    line.lineNumber = lineNumber;
    line.label = fields[1];
    if (!isLongStringText(line.label))
        return lineFault(lineNumber,
                         "the label takes 1 to 64 printable characters without a backslash, not all spaces");
    // An empty colour is passed over, which lets a line give an algorithm without a colour.
    if (fields.size() > 2 && !fields[2].empty() && !parseColour(fields[2], line))
        return lineFault(lineNumber, "the colour \"" + fields[2] + "\" is not R,G,B with each from 0 to 255");
    if (fields.size() > 3 && !parseAlgorithm(fields[3], line.algorithm))
        return lineFault(lineNumber, "the algorithm \"" + fields[3] + "\" is not AUTOMATIC, SEMIAUTOMATIC or MANUAL");
    if (fields.size() > 4) {
        // Tested before the name itself, so even an empty fifth field is refused for MANUAL.
        if (line.algorithm == SegmentAlgorithm::Manual)
            return lineFault(lineNumber, "a MANUAL segment takes no algorithm name");
        if (!isLongStringText(fields[4]))
            return lineFault(lineNumber, "the algorithm name takes 1 to 64 printable characters without a backslash");
        line.algorithmName = fields[4];
    }
    const auto key = static_cast<std::uint32_t>(value);
    // Duplicates are found by number, not by spelling: 7 and 007 collide. The stored line number
    // lets the message point to the earlier line.
    const auto earlier = table.find(key);
    if (earlier != table.end())
        return lineFault(lineNumber,
                         "the value " + std::to_string(value) + " is named on line " +
                             std::to_string(earlier->second.lineNumber) + " already");
    table.emplace(key, line);
    return SegmentationStatus::done();
}

}  // namespace

SegmentationStatus parseLabelTable(const std::string& text, LabelTable& table)
{
    // After a failure the table still holds the lines before the faulty one, so use it only when
    // the status is ok.
    table.clear();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Removed before the test for emptiness, so that a blank line ending in "\r\n" is skipped
        // too.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == kCommentMark)
            continue;
        const SegmentationStatus parsed = parseLine(line, lineNumber, table);
        if (!parsed)
            return parsed;
    }
    return SegmentationStatus::done();
}

SegmentationStatus readLabelTable(const std::string& path, LabelTable& table)
{
    // Binary mode hands the bytes over unchanged; parseLabelTable deals with the carriage returns.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return SegmentationStatus::failed(SegmentationFailure::TableUnreadable,
                                          "Cannot read the label table " + path + ": " + std::strerror(errno));
    std::ostringstream text;
    // An empty file inserts nothing and sets the fail state of text, not of file; the parse then
    // succeeds with an empty table.
    text << file.rdbuf();
    if (file.bad())
        return SegmentationStatus::failed(SegmentationFailure::TableUnreadable,
                                          "Cannot read the label table " + path + ": " + std::strerror(errno));
    return parseLabelTable(text.str(), table);
}

}  // namespace slicegraft
