#include "app/command_line.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/decimal_prefix.h"

namespace {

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
};

void takeValue(ParseState& state, const char* value, ConversionSettings& settings)
{
    for (int mark = 0; mark < kMarkCount; ++mark) {
        if (!state.pending[mark])
            continue;
        state.pending[mark] = false;
        switch (mark) {
        case kMarkN: break;  // taken and discarded
        case kMarkR: settings.referenceFolder = value; ++state.acceptances; break;
        case kMarkS: settings.sourcePath = value; ++state.acceptances; break;
        case kMarkO: settings.outputRoot = value; break;
        case kMarkU: settings.seriesUid = value; break;
        }
        return;
    }
}

void takeOption(ParseState& state, const char* option, ConversionSettings& settings)
{
    const char* letter = std::strpbrk(option, kOptionLetters);
    if (letter == nullptr)
        return;
    const char* attached = letter + 1;
    switch (*letter) {
    case 'r': settings.rescale = true; break;
    case 'x': settings.voxelSize[0] = parseDecimalPrefix(attached, std::strlen(attached)); break;
    case 'y': settings.voxelSize[1] = parseDecimalPrefix(attached, std::strlen(attached)); break;
    case 'z': settings.voxelSize[2] = parseDecimalPrefix(attached, std::strlen(attached)); break;
    default:
        for (int mark = 0; mark < kMarkCount; ++mark)
            if (kMarkLetters[mark] == *letter)
                state.pending[mark] = true;
        break;
    }
}

// The volume holds its voxel size in single precision: a larger value would
// become infinite there, and every position made from it not a number.
bool voxelSizesFitSinglePrecision(const ConversionSettings& settings)
{
    for (double size : settings.voxelSize)
        if (!(std::fabs(size) <= std::numeric_limits<float>::max()))
            return false;
    return true;
}

}  // namespace

std::string programNameOf(const char* argument0)
{
    if (argument0 == nullptr)
        return std::string();
    const char* slash = std::strrchr(argument0, '/');
    return std::string(slash ? slash + 1 : argument0);
}

bool parseCommandLine(int argc, const char* const* argv, ConversionSettings& settings,
                      std::string& programName)
{
    programName = argc >= 1 ? programNameOf(argv[0]) : std::string();
    if (!fitsTextLimit(programName)) {
        programName.clear();
        return false;
    }
    if (argc <= 1)
        return false;
    // Every text of the settings is bounded; a longer argument is refused
    // rather than cut.
    for (int i = 1; i < argc; ++i)
        if (argv[i] == nullptr || std::strlen(argv[i]) > kMaxTextLength)
            return false;

    ParseState state;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            takeOption(state, argv[i], settings);
        else
            takeValue(state, argv[i], settings);
    }
    return state.acceptances == kRequiredAcceptances && voxelSizesFitSinglePrecision(settings);
}

void printUsage(const std::string& programName)
{
    std::fprintf(stderr, "\nCombining a real array from Analyze raw file with a DICOM header.");
    std::fprintf(stderr, "\nUsage:\t%s [options] -R <reference DICOM_folder> -S <source_volume_file>\n",
                 programName.c_str());
    std::fprintf(stderr, "options:\n");
    std::fprintf(stderr, "\t-g\t\t generate new Series Instance UID\n");
    std::fprintf(stderr, "\t-o <out_root>\t destination DICOM directory\n");
    std::fprintf(stderr, "\t-u <SerInstUID>\t input Series Instance UID (otherwise, first found series in folder is used)\n");
    std::fprintf(stderr, "\t-[xyz]<float>\t new volume voxel resolution in mm (default is 1,1,1)\n");
    std::fprintf(stderr, "\t-r\t\t rescale to fit reference volume dimensions (by default, dimensions are preserved, volume centers are matched)\n");
}

std::string stripKnownExtensions(const std::string& path)
{
    static const char* const kKnownExtensions[] = {".rec", ".img", ".ifh", ".hdr", ".4dfp", ".4dint"};
    std::string stripped = path;
    for (;;) {
        const std::size_t dot = stripped.rfind('.');
        if (dot == std::string::npos)
            return stripped;
        bool known = false;
        for (const char* extension : kKnownExtensions)
            known = known || stripped.compare(dot, std::string::npos, extension) == 0;
        if (!known)
            return stripped;
        stripped.erase(dot);
    }
}
