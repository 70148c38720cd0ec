/*
 * Holds the wording of the single-letter options and builds the usage text from it, closing with
 * the lines that longOptionUsage supplies. The option table is also handed out by reference, so
 * other code can list the same options without a second copy.
 */
#include "app/usage_text.h"

#include "app/long_options.h"

namespace slicegraft {

namespace {

const char* const kSummary = "Combining a real array from Analyze raw file with a DICOM header.";
const char* const kSynopsis = "[options] -R <reference DICOM_folder> -S <source_volume_file>";

const std::vector<LetterOption> kLetterOptions = {
    {"-g", "generate new Series Instance UID"},
    {"-o <out_root>", "destination DICOM directory"},
    {"-u <SerInstUID>", "input Series Instance UID (otherwise, first found series in folder is used)"},
    {"-[xyz]<float>", "new volume voxel resolution in mm (default is 1,1,1)"},
    {"-r",
     "rescale to fit reference volume dimensions (by default, dimensions are preserved, volume centers are matched)"},
};

// A line of the single-letter options starts at the first tab stop; its
// description starts at the third, after a space.
constexpr std::size_t kTabWidth = 8;
constexpr std::size_t kDescriptionColumn = 3 * kTabWidth;

}  // namespace

const std::vector<LetterOption>& letterOptions()
{
    return kLetterOptions;
}

const char* usageSummary()
{
    return kSummary;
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
        // Tabs are added until the description column, 24, is reached. "-g" ends at column 8 + 2 =
        // 10, so one tab leads to 16 and a second to 24; "-u <SerInstUID>" ends at 23 and needs
        // one. The loop body runs at least once, so even a syntax that reaches past the column is
        // set apart.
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

}  // namespace slicegraft
