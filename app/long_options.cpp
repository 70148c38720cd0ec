/*
 * Turns long command-line options into conversion settings through one table, kLongOptions, whose
 * rows pair a name and its help text with a small apply function. A caller finds a row with
 * findLongOption and calls its apply, which checks the value and then either stores it in the
 * settings or puts the refusal into problem. isLongOptionArgument and singleDashLongOption sort
 * raw arguments before that lookup, and longOptionUsage prints the same rows. Each apply function
 * judges its own value alone; no rule between two options is enforced here.
 */
#include "app/long_options.h"

#include <cctype>
#include <string>

#include "dicom/instance_uids.h"
#include "dicom/value_texts.h"
#include <filesystem>

namespace slicegraft {

namespace {

constexpr const char* kLongOptionPrefix = "--";
// Must stay the length of kLongOptionPrefix: isLongOptionArgument uses it both to compare the
// prefix and as the index of the character after it.
constexpr std::size_t kLongOptionPrefixLength = 2;
// The --content-label row of kLongOptions spells this limit out as text, so a new value has to be
// written there too.
constexpr std::size_t kMaxContentLabelLength = 16;

// Matches whole words in lower case, so "Header" or an empty value is refused. As in the other
// functions that can refuse, settings is written only after the value has passed, and a refusal
// leaves the earlier setting in place.
bool applyPlacement(const std::string& value, ConversionSettings& settings, std::string& problem)
{
    if (value == "header") {
        settings.placement = Placement::Header;
    } else if (value == "centre" || value == "center") {
        settings.placement = Placement::Centre;
    } else {
        problem = "--placement takes header or centre, not \"" + value + "\"";
        return false;
    }
    return true;
}

// A flag's function ignores its value and cannot fail, so a value given to a flag can only be
// refused by the caller, which knows a flag by its null valueName.
bool applyRecursive(const std::string&, ConversionSettings& settings, std::string&)
{
    settings.recursive = true;
    return true;
}

bool applyListSeries(const std::string&, ConversionSettings& settings, std::string&)
{
    settings.listSeries = true;
    return true;
}

bool applySeriesDescription(const std::string& value, ConversionSettings& settings, std::string& problem)
{
    // A backslash is refused because DICOM separates the values of one element with it.
    if (!isSeriesDescription(value)) {
        problem = "--series-description takes 1 to " + std::to_string(kMaxLongStringLength) +
            " characters of printable ASCII without a backslash";
        return false;
    }
    settings.seriesDescription = value;
    return true;
}

bool applySeriesNumber(const std::string& value, ConversionSettings& settings, std::string& problem)
{
    std::int32_t number = 0;
    if (!parseSeriesNumber(value, number)) {
        problem = "--series-number takes a whole number from -2147483648 to 2147483647";
        return false;
    }
    settings.seriesNumber = number;
    return true;
}

bool applyDerived(const std::string&, ConversionSettings& settings, std::string&)
{
    settings.derived = true;
    return true;
}

bool applyKeepValues(const std::string&, ConversionSettings& settings, std::string&)
{
    settings.keepValues = true;
    return true;
}

bool applyUidRoot(const std::string& value, ConversionSettings& settings, std::string& problem)
{
    // None leaves the switch and goes on to the store below. An enumerator without a case here
    // would do the same and be accepted, so a new fault needs its own case.
    switch (uidRootFault(value)) {
    case UidRootFault::None: break;
    case UidRootFault::NotUidText:
        problem = "--uid-root takes a UID root of at most " + std::to_string(kMaxUidRootLength) +
            " characters: numbers joined by dots, none with a leading zero";
        return false;
    case UidRootFault::NoSuchArcs:
        problem = "--uid-root takes a UID root that starts with 0, 1 or 2, and after 0 or 1 with a number below 40";
        return false;
    }
    settings.uidRoot = value;
    return true;
}

bool applyPreview(const std::string& value, ConversionSettings& settings, std::string& problem)
{
    // A path that ends in a slash names no file: "out/" has an empty filename() and is refused,
    // "out/a.png" passes. Neither the ending nor the existence of the folder is checked here.
    if (value.empty() || std::filesystem::path(value).filename().empty()) {
        problem = "--preview takes the path of a file, not \"" + value + "\"";
        return false;
    }
    settings.previewPath = value;
    return true;
}

bool applyVolume(const std::string& value, ConversionSettings& settings, std::string& problem)
{
    std::int32_t number = 0;
    // Borrows the series number's parse and then narrows its range, so 0 and negative numbers are
    // refused as well. The source's number of volumes is not known here, so a number beyond the
    // last volume passes.
    if (!parseSeriesNumber(value, number) || number < 1) {
        problem = "--volume takes a whole number from 1 (the first volume) to 2147483647";
        return false;
    }
    settings.volume = number;
    return true;
}

bool applySegmentation(const std::string&, ConversionSettings& settings, std::string&)
{
    settings.segmentation = true;
    return true;
}

bool applySegmentLabels(const std::string& value, ConversionSettings& settings, std::string& problem)
{
    // Only an empty path is refused; the table itself is not opened here.
    if (value.empty()) {
        problem = "--segment-labels takes the path of a label table";
        return false;
    }
    settings.segmentLabelsPath = value;
    return true;
}

// Content Label is a code string: capitals, digits, spaces and underscores.
bool applyContentLabel(const std::string& value, ConversionSettings& settings, std::string& problem)
{
    // Starts from the length rule, and the loop can only turn the result false. "LIVER_1" passes;
    // "Liver" fails at its "i", and an empty value fails before the loop.
    bool codeString = !value.empty() && value.size() <= kMaxContentLabelLength;
    for (const char c : value)
        codeString = codeString && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_');
    if (!codeString) {
        problem = "--content-label takes 1 to " + std::to_string(kMaxContentLabelLength) +
            " capital letters, digits, spaces and underscores";
        return false;
    }
    settings.contentLabel = value;
    return true;
}

bool applyContentCreator(const std::string& value, ConversionSettings& settings, std::string& problem)
{
    // The name goes through the series description's check, so a change to isSeriesDescription
    // changes what both options accept.
    if (!isSeriesDescription(value)) {
        problem = "--content-creator takes a person's name of 1 to " + std::to_string(kMaxLongStringLength) +
            " characters of printable ASCII without a backslash (family^given)";
        return false;
    }
    settings.contentCreator = value;
    return true;
}

// The row order is the order of the usage text and the manual page. Names must be unique, as the
// lookup takes the first match. The vector is filled during static initialisation, so no static
// initialiser in another source file may rely on it.
const std::vector<LongOption> kLongOptions = {
    {"placement", "header|centre",
     "place the volume by its own header (NIfTI default) or centred on the reference (Analyze default)",
     applyPlacement},
    {"volume", "N",
     "write volume N (from 1) of a source that holds several, such as a 4-D NIfTI file; the first by default",
     applyVolume},
    {"recursive", nullptr,
     "read the reference folder's subfolders too (names in byte order, depth first; linked folders not followed)",
     applyRecursive},
    {"list-series", nullptr,
     "list the reference folder's series on standard output, one tab-separated line each, and end (no -S needed)",
     applyListSeries},
    {"series-description", "TEXT", "Series Description of the new series (at most 64 characters)",
     applySeriesDescription},
    {"series-number", "N", "Series Number of the new series", applySeriesNumber},
    {"derived", nullptr,
     "mark the new series as derived: Image Type DERIVED\\SECONDARY, Derivation Description, Source Image Sequence",
     applyDerived},
    {"uid-root", "ROOT", "make the new Series and SOP Instance UIDs under ROOT (at most 32 characters)", applyUidRoot},
    {"keep-values", nullptr,
     "store the volume's own values (with a Rescale Slope and Intercept) instead of mapping them onto 0..2048",
     applyKeepValues},
    {"preview", "FILE.png",
     "after a complete run, write a PNG of the first, middle and last output slice over the reference slice at its position",
     applyPreview},
    {"segmentation", nullptr,
     "write the volume's whole-number labels as one DICOM Segmentation object instead of an image series",
     applySegmentation},
    {"segment-labels", "FILE",
     "with --segmentation: the label table, one tab-separated line per label (value, label, R,G,B, algorithm, name)",
     applySegmentLabels},
    {"content-label", "TEXT", "with --segmentation: its Content Label (at most 16 capitals, digits, spaces, _)",
     applyContentLabel},
    {"content-creator", "NAME", "with --segmentation: its Content Creator's Name (default slicegraft)",
     applyContentCreator},
};

}  // namespace

const std::vector<LongOption>& longOptions()
{
    return kLongOptions;
}

const LongOption* findLongOption(const std::string& name)
{
    // The match is exact and case-sensitive. The returned pointer leads into the constant table
    // and stays valid while the program runs.
    for (const LongOption& option : kLongOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

bool isLongOptionArgument(const char* argument)
{
    // The prefix comparison comes first because it proves that two characters exist; the third is
    // then at worst the terminating null, which is no letter. So "--volume" passes, while "--" and
    // "--5" do not.
    return argument != nullptr && std::string(argument).compare(0, kLongOptionPrefixLength, kLongOptionPrefix) == 0 &&
        std::isalpha(static_cast<unsigned char>(argument[kLongOptionPrefixLength])) != 0;
}

const LongOption* singleDashLongOption(const char* argument)
{
    // A second dash is ruled out here, which leaves "--recursive" to the normal route. A lone "-"
    // looks up an empty name, which no row has.
    if (argument == nullptr || argument[0] != '-' || argument[1] == '-')
        return nullptr;
    return findLongOption(argument + 1);
}

std::string longOptionUsage()
{
    std::string text = "long options:\n";
    for (const LongOption& option : kLongOptions) {
        text += "\t--";
        text += option.name;
        if (option.valueName != nullptr) {
            text += ' ';
            text += option.valueName;
        }
        text += "\t ";
        text += option.description;
        text += '\n';
    }
    return text;
}

}  // namespace slicegraft
