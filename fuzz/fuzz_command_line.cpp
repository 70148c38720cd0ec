/*
 * Splits the fuzz input at zero bytes into an argument list, runs the command line parser on it
 * and checks what comes back. The text limits on the program name and settings hold whether or not
 * the line is accepted; the voxel size range binds only an accepted one. The source path then goes
 * through the extension stripping.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/source_file.h"
#include "common/conversion_settings.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"

namespace slicegraft {

int fuzzCommandLine(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> arguments = splitInput(data, size, '\0');
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // As for main, a null pointer follows the last argument and is not counted in the size passed
    // below.
    argv.push_back(nullptr);

    ConversionSettings settings;
    std::string programName;
    const CommandLineStatus parsed =
        parseCommandLine(static_cast<int>(arguments.size()), argv.data(), settings, programName);
    const bool accepted = parsed.ok();
    requireThat(!(accepted && !parsed.reason().empty()), "an accepted command line has no refusal reason");

    // Arguments are read as C strings: a zero byte ends each one.
    bool anyTooLong = false;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        anyTooLong = anyTooLong || std::strlen(arguments[i].c_str()) > kMaxTextLength;
    requireThat(!(accepted && anyTooLong), "an argument longer than the text limit refuses the command line");
    requireThat(fitsTextLimit(programName), "the program name fits the text limit");
    requireThat(fitsTextLimit(settings.referenceFolder) && fitsTextLimit(settings.sourcePath) &&
                    fitsTextLimit(settings.outputRoot) && fitsTextLimit(settings.seriesUid),
                "every settings text fits the text limit");

    // NaN fails this comparison as infinity does, so an accepted size is finite.
    for (double size : settings.voxelSize)
        requireThat(!accepted || std::fabs(size) <= std::numeric_limits<float>::max(),
                    "an accepted voxel size fits single precision");

    const std::string stripped = stripKnownExtensions(settings.sourcePath);
    // A stripped text longer than the path fails too, since compare also weighs the lengths.
    requireThat(settings.sourcePath.compare(0, stripped.size(), stripped) == 0,
                "stripping extensions leaves a prefix of the source path");
    return 0;
}

}  // namespace slicegraft
