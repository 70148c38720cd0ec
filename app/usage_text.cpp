/*
 * Assembles the command-line help from one constant table of single-letter options. usageText
 * walks the same table that letterOptions hands out by reference, so the help and other readers of
 * the table share wording and order, and longOptionUsage supplies the rest. The details field is
 * not printed here, since its man macros would show up raw in a terminal. The table is built
 * during static initialization, so another file's static initializer must not rely on it.
 */
#include "app/usage_text.h"

#include "app/long_options.h"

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

}  // namespace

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
        // A tab advances to the next multiple of 8. For "-g" the column starts at 8 + 2 = 10, so
        // two tabs go out (16, then 24); "-o <out_root>" ends at 21 and needs one. The test comes
        // after the body, so a syntax already at or past column 24 still gets a tab.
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
