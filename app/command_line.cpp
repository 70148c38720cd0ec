#include "app/command_line.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "app/long_options.h"
#include "common/decimal_prefix.h"

namespace slicegraft {

namespace {

const char* const kSummary = "Combining a real array from Analyze raw file with a DICOM header.";
const char* const kSynopsis = "[options] -R <reference DICOM_folder> -S <source_volume_file>";

const std::vector<LetterOption> kLetterOptions = {
    {"-g", "generate new Series Instance UID",
     "Every run makes a new one, with or without \\fB\\-g\\fR: the letter has no effect."},
    {"-o <out_root>", "destination DICOM directory",
     "Made when it does not exist.\nThe default is the source path less its \\fI.img\\fR or \\fI.hdr\\fR "
     "extension, or less \\fI.nii\\fR or \\fI.nii.gz\\fR, plus \\fI.dcm\\fR."},
    {"-u <SerInstUID>", "input Series Instance UID (otherwise, first found series in folder is used)",
     "\\fB\\-\\-list\\-series\\fR lists the series to choose from."},
    {"-[xyz]<float>", "new volume voxel resolution in mm (default is 1,1,1)",
     "The number is attached, as in \\fB\\-x0.5\\fR; the Analyze header's pixdim is not used.\n"
     "Refused with header placement, which takes the voxel size from the header."},
    {"-r",
     "rescale to fit reference volume dimensions (by default, dimensions are preserved, volume centers are matched)",
     "The volume is resampled (nearest neighbour) to the reference's Columns, Rows and number of files; with "
     "header placement, onto the reference's grid by world position."},
};

// A line of the single-letter options starts at the first tab stop; its
// description starts at the third, after a space.
constexpr std::size_t kTabWidth = 8;
constexpr std::size_t kDescriptionColumn = 3 * kTabWidth;

// The letters that take the next value, in the fixed order in which pending
// marks receive values.
enum Mark { kMarkN, kMarkR, kMarkS, kMarkO, kMarkU, kMarkCount };
constexpr char kMarkLetters[kMarkCount] = {'N', 'R', 'S', 'o', 'u'};
constexpr int kRequiredAcceptances = 2;

// The option letters; any other character of an option argument is skipped.
constexpr const char* kOptionLetters = "NRSourxyz";

struct ParseState {
    bool pending[kMarkCount] = {false, false, false, false, false};
    int acceptances = 0;
    bool referenceNamed = false;
};

void takeValue(ParseState& state, const char* value, ConversionSettings& settings)
{
    for (int mark = 0; mark < kMarkCount; ++mark) {
        if (!state.pending[mark])
            continue;
        state.pending[mark] = false;
        switch (mark) {
        case kMarkN: break;  // taken and discarded
        case kMarkR:
            settings.referenceFolder = value;
            ++state.acceptances;
            state.referenceNamed = true;
            break;
        case kMarkS:
            settings.sourcePath = value;
            ++state.acceptances;
            break;
        case kMarkO: settings.outputRoot = value; break;
        case kMarkU: settings.seriesUid = value; break;
        }
        return;
    }
}

void setVoxelSize(ConversionSettings& settings, int axis, const char* attached)
{
    settings.voxelSize[axis] = parseDecimalPrefix(attached, std::strlen(attached));
    settings.voxelSizeGiven[axis] = true;
}

void takeOption(ParseState& state, const char* option, ConversionSettings& settings)
{
    const char* letter = std::strpbrk(option, kOptionLetters);
    if (letter == nullptr)
        return;
    const char* attached = letter + 1;
    switch (*letter) {
    case 'r': settings.rescale = true; break;
    case 'x': setVoxelSize(settings, 0, attached); break;
    case 'y': setVoxelSize(settings, 1, attached); break;
    case 'z': setVoxelSize(settings, 2, attached); break;
    default:
        for (int mark = 0; mark < kMarkCount; ++mark)
            if (kMarkLetters[mark] == *letter)
                state.pending[mark] = true;
        break;
    }
}

// The volume holds its voxel size in single precision: a larger value would
// become infinite there, and every position made from it not a number.
bool voxelSizesFitSinglePrecision(const double (&voxelSize)[3])
{
    for (double size : voxelSize)
        if (!(std::fabs(size) <= std::numeric_limits<float>::max()))
            return false;
    return true;
}

CommandLineStatus refusal(CommandLineProblem problem, std::string reason = std::string())
{
    return {problem, std::move(reason)};
}

// The long option at argv[i] ("--name" or "--name=value"), with its value from
// the next argument when it takes one and none was attached; i moves past
// what was taken. Refused, with the reason, when it cannot be applied.
CommandLineStatus takeLongOption(int argc, const char* const* argv, int& i, ConversionSettings& settings)
{
    const std::string argument = argv[i] + 2;
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const LongOption* option = findLongOption(name);
    if (option == nullptr)
        return refusal(CommandLineProblem::kUnknownOption, "Unknown option --" + name);
    std::string value;
    if (option->valueName == nullptr) {
        if (equals != std::string::npos)
            return refusal(CommandLineProblem::kFlagWithValue, "--" + name + " takes no value");
    } else if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
        value = argv[++i];
    } else {
        return refusal(CommandLineProblem::kValueMissing, "--" + name + " needs a value (" + option->valueName + ")");
    }
    std::string problem;
    if (!option->apply(value, settings, problem))
        return refusal(CommandLineProblem::kValueRefused, problem);
    return CommandLineStatus();
}

// A long option's name after a single dash: refused, naming the option as
// it is written, rather than parsed as letters that would lose it.
CommandLineStatus singleDashRefusal(const LongOption& option)
{
    const std::string name = option.name;
    return refusal(CommandLineProblem::kUnknownOption,
                   "Unknown option -" + name + " (long options take two dashes: --" + name + ")");
}

// The options that --segmentation gives no meaning to, or that mean
// something with --segmentation only: the line that names the first pair;
// empty when there is none.
std::string segmentationConflict(const ConversionSettings& settings)
{
    if (settings.segmentation) {
        if (settings.keepValues)
            return "--segmentation writes labels as segments; --keep-values has no meaning with it";
        if (settings.derived)
            return "--segmentation writes an object derived from the reference already; --derived has no meaning with it";
        return std::string();
    }
    if (!settings.segmentLabelsPath.empty())
        return "--segment-labels has a meaning with --segmentation only";
    if (!settings.contentLabel.empty())
        return "--content-label has a meaning with --segmentation only";
    if (!settings.contentCreator.empty())
        return "--content-creator has a meaning with --segmentation only";
    return std::string();
}

}  // namespace

std::string programNameOf(const char* argument0)
{
    if (argument0 == nullptr)
        return std::string();
    const char* slash = std::strrchr(argument0, '/');
    return std::string(slash ? slash + 1 : argument0);
}

CommandLineStatus parseCommandLine(int argc, const char* const* argv, ConversionSettings& settings,
                                   std::string& programName)
{
    programName = argc >= 1 ? programNameOf(argv[0]) : std::string();
    if (!fitsTextLimit(programName)) {
        programName.clear();
        return refusal(CommandLineProblem::kTextTooLong);
    }
    if (argc <= 1)
        return refusal(CommandLineProblem::kIncomplete);
    // Every text of the settings is bounded; a longer argument is refused
    // rather than cut.
    for (int i = 1; i < argc; ++i)
        if (argv[i] == nullptr || std::strlen(argv[i]) > kMaxTextLength)
            return refusal(CommandLineProblem::kTextTooLong);

    ParseState state;
    for (int i = 1; i < argc; ++i) {
        if (isLongOptionArgument(argv[i])) {
            const CommandLineStatus taken = takeLongOption(argc, argv, i, settings);
            if (!taken.ok())
                return taken;
        } else if (const LongOption* mistyped = singleDashLongOption(argv[i])) {
            return singleDashRefusal(*mistyped);
        } else if (argv[i][0] == '-')
            takeOption(state, argv[i], settings);
        else
            takeValue(state, argv[i], settings);
    }
    // Listing the series reads the reference folder alone.
    const bool complete = settings.listSeries ? state.referenceNamed : state.acceptances == kRequiredAcceptances;
    if (!complete)
        return refusal(CommandLineProblem::kIncomplete);
    if (!voxelSizesFitSinglePrecision(settings.voxelSize))
        return refusal(CommandLineProblem::kVoxelSizeTooLarge);
    if (const std::string conflict = segmentationConflict(settings); !conflict.empty())
        return refusal(CommandLineProblem::kOptionsConflict, conflict);
    return CommandLineStatus();
}

const std::vector<LetterOption>& letterOptions()
{
    return kLetterOptions;
}

const char* usageSynopsis()
{
    return kSynopsis;
}

std::string usageText(const std::string& programName)
{
    std::string text = "\n";
    text += kSummary;
    text += "\nUsage:\t" + programName + " " + kSynopsis + "\n";
    text += "options:\n";
    for (const LetterOption& option : kLetterOptions) {
        text += '\t';
        text += option.syntax;
        std::size_t column = kTabWidth + std::string(option.syntax).size();
        do {
            text += '\t';
            column = (column / kTabWidth + 1) * kTabWidth;
        } while (column < kDescriptionColumn);
        text += ' ';
        text += option.description;
        text += '\n';
    }
    return text + longOptionUsage();
}

void printUsage(const std::string& programName)
{
    std::fputs(usageText(programName).c_str(), stderr);
}

}  // namespace slicegraft
