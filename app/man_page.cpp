/*
 * Builds the text of a manual page in roff and returns it as one string. manPage lays the sections
 * out in order through section; optionsSection fills OPTIONS from the tables of letterOptions and
 * longOptions, one optionParagraph per entry. Two kinds of text meet here: the section bodies held
 * as constants are already markup and go in unchanged, while plain text from the tables, the usage
 * line and the version passes through roffText once. Each piece ends its last line, because the
 * macro that opens the next piece works only at the start of a line.
 */
#include "app/man_page.h"

#include "app/command_line.h"
#include "app/long_options.h"

namespace slicegraft {

namespace {

// The manual page's own prose, as man macros: what the page says beyond the
// usage text's tables, which the page lists as they are.

// What the program does, in one line after "slicegraft \-".
const char* const kPurpose = "write a processed volume back into DICOM beside its reference series";

// The DESCRIPTION section's paragraphs.
const char* const kDescription = R"(.B slicegraft
puts a processed 3\-D volume (a registration result, a segmentation, a
synthetic image) back into DICOM beside the scan it came from.
It reads the volume named by
.B \-S
from an Analyze 7.5 pair
.RI ( vol.hdr " and " vol.img )
or a NIfTI\-1 or NIfTI\-2 file
.RI ( vol.nii ", " vol.nii.gz ;
only the first volume of a 4\-D file), and a reference DICOM series from the
folder named by
.BR \-R .
It writes a new series into the output folder
.RB ( \-o ):
one 16\-bit file per slice, its attributes grafted from the reference, its
pixels from the volume.
.PP
The reference series is that of the first DICOM file found in the folder, or
the one that
.B \-u
names;
.B \-\-list\-series
lists the folder's series,
.B \-\-recursive
reads its subfolders too.
Only DICOM files with their preamble are read; the files of the series are
put in order by Slice Location, or by position along the slice normal.
Reference files must hold one 16\-bit slice each; their pixel data may be
uncompressed, JPEG, JPEG\-LS or RLE.
.PP
How the volume meets the reference is one of two placements.
.B Centred placement
(the default for an Analyze pair,
.BR "\-\-placement centre" )
takes the voxels in the file's order.
When the volume's x, y and z sizes are the reference's Columns, Rows and
number of files (as loaded, or after
.BR \-r ),
the run is in same\-geometry mode: reference file
.I s
keeps every attribute, geometry included, and takes volume slice
.I s
as its pixel data.
Any other size is resliced: every output file is a copy of the first
reference file with the volume's Rows, Columns, Pixel Spacing, Slice
Thickness and positions, the volume centred on the reference's middle file,
its voxel size from
.BR \-x ", " \-y " and " \-z
(1 mm each unless given).
.PP
.B Header placement
(the default for a NIfTI file,
.BR "\-\-placement header" )
puts the volume where its header's sform or qform says.
A volume that lies on the reference's grid, whatever the order and
direction of its axes, gives each reference file its slice, as in
same\-geometry mode.
Any other volume keeps its own grid, not resampled: the output slices have
the volume's orientation, spacing and positions in the reference's frame;
with
.B \-r
it is resampled instead (nearest neighbour, by world position) onto the
reference's grid.
The header gives the voxel size, so
.BR \-x ", " \-y " and " \-z
are refused; a header with neither sform nor qform is centred on the
reference with its pixdim as voxel size.
.PP
The volume's finite values are mapped linearly onto 0 to 2048, and the
reference's rescale and window are kept;
.B \-\-keep\-values
stores the volume's own values with a Rescale Slope and Intercept that give
them back.
Every run makes a new Series Instance UID, every file a new SOP Instance UID
(under
.B \-\-uid\-root
when given) and its Instance Number, the slice index + 1;
.BR \-\-series\-description ", " \-\-series\-number " and " \-\-derived
set the new series apart from the reference.
The transfer syntax is the reference file's, but explicit VR little endian
for a compressed reference.
.PP
Every file is written under a temporary name and renamed once it is whole,
so a name ending in
.I .dcm
never holds a cut file; files written before a failure stay.
.B \-\-preview
draws the first, middle and last output slice over the reference once the
series is complete.
Progress and errors go to standard error; standard output stays empty but
for the table of
.BR \-\-list\-series .
.PP
.B convert\-many
(installed beside the program) runs one conversion per line of a
tab\-separated manifest of source, reference and output, through GNU parallel
or as the tasks of a Slurm array job, and redoes only the jobs that did not
end with status 0.
)";

// OPTIONS before the usage text's single-letter options: how an option
// letter takes its value, and the two arguments the usage line names.
const char* const kOptionsIntroduction = R"(An option letter takes its value from the next argument
.RB ( "\-R folder" );
the voxel sizes carry theirs attached
.RB ( \-z2.5 ).
A value cannot begin with
.BR \- ,
and no argument may be longer than 255 characters.
.TP
.BI "\-R " folder
the folder of the reference DICOM series (required).
.TP
.BI "\-S " volume
the source volume: an Analyze pair, named by its
.I .img
or its
.I .hdr
file, or a NIfTI file ending in
.I .nii
or
.I .nii.gz
(required, but for
.BR \-\-list\-series ).
)";

// OPTIONS after the single-letter options: the letter the usage text leaves out.
const char* const kUnlistedOptions = R"(.TP
.BI "\-N " value
takes the next argument and discards it.
)";

// The EXIT STATUS, FILES, EXAMPLES and SEE ALSO sections' bodies.
const char* const kExitStatus = R"(.TP
.B 0
The run is complete: every output file is written (and the preview, when
one was asked for), or
.B \-\-list\-series
printed its table.
.TP
.B 1
The run ended with an error line on standard error: the source volume
cannot be read, resampled or placed by its header; the reference folder
yields no usable file of the series, or the series cannot take the volume
(no position or orientation, mixed orientations, a multi\-frame or
undecodable file, one that is not of 16\-bit single\-sample pixels, a
slice too large for DICOM, a voxel size that is not a positive number); an output file cannot be written; memory ran out or
something else failed unexpectedly; the default output root would be longer
than 255 characters; the system gives no random number for
.BR \-\-uid\-root ;
or the series is complete but the preview could not be written.
The files written before stay in the output folder and are whole.
.TP
.B 2
The command line was refused: the usage text on standard error, then a line
that names the problem where there is one (an unknown long option, a value
that is not acceptable,
.BR \-x ", " \-y " or " \-z
with header placement, an argument longer than 255 characters), or a
missing
.B \-R
or
.BR \-S .
.PP
SIGINT or SIGTERM removes the temporary file being written and ends the
program by that same signal, which a shell reports as status 130 or 143.
)";

// A raw string, so backslashes reach roff as typed. The text starts right after the opening
// parenthesis because .TP has to be the first thing on its line, and a closing parenthesis
// followed directly by a double quote would end the literal early.
const char* const kFiles = R"(.TP
\fIout_root\fP/\fINNN\fP_\fIUID\fP.dcm
an output file:
.I NNN
the slice index from 000 (more digits past 999),
.I UID
its SOP Instance UID.
.TP
\fIout_root\fP/.\fINNN\fP_\fIUID\fP.dcm.part
the output file while it is written, renamed once it is whole (at most one
is left after SIGKILL).
.TP
.I FILE.png
the preview of
.BR "\-\-preview FILE.png" ,
written beside it under a temporary name
(.preview\-\fIpid\fP\-\fIn\fP.tmp) and renamed once it is whole; what
.I FILE.png
names already is replaced only when it is a PNG file, an empty file or a
symbolic link.
.TP
\fID:/test/mat_norm.hdr\fP, \fID:/test/mat_norm.img\fP
a diagnostic copy of the rescaled volume, relative to the working folder,
written only where a folder
.I D:/test
exists there; its outcome is ignored.
)";

// Between .nf and .fi roff keeps the line breaks, so each pair must stay closed or the text after
// it runs on unfilled. The \e at a line's end prints the backslash with which a shell continues a
// command.
const char* const kExamples = R"(A registered CT volume of the reference's own size (same\-geometry mode):
each reference file takes its slice.
.PP
.RS
.nf
slicegraft \-R ct \-S ct_reg.img \-o ct_reg
.fi
.RE
.PP
A segmentation of another size, at 1 x 1 x 3 mm, centred on the reference
(resliced mode), with a preview to look at before it is sent:
.PP
.RS
.nf
slicegraft \-R reference \-S segmentation.img \-o resliced \-x1 \-y1 \-z3 \e
    \-\-preview resliced.png
.fi
.RE
.PP
A label map that a NIfTI tool wrote, placed by its header, its labels kept
as they are, marked as derived and named:
.PP
.RS
.nf
slicegraft \-R mr \-S labels.nii.gz \-o labels \-\-keep\-values \-\-derived \e
    \-\-series\-description "Tumour labels"
.fi
.RE
)";

// .BR sets its arguments in bold and roman by turns and joins them without a space, so the comma
// belongs to the "(1)," argument; the last entry has none.
const char* const kSeeAlso = R"(.BR dcm2niix (1),
.BR dcmdump (1),
.BR storescu (1)
)";

// Used for the footer, NAME and SYNOPSIS. The title in .TH and the prose constants write the name
// out themselves, so a rename has to reach those too.
constexpr const char* kProgram = "slicegraft";

// text with what roff reads as markup escaped: backslashes, a leading dot or
// quote, and, in an option's syntax, dashes (minus signs, not hyphens).
std::string roffText(const std::string& text, bool dashesAreMinus)
{
    std::string escaped;
    // roff takes a line that begins with a dot or a quote as a request and would not print it; the
    // zero-width \& in front makes it text. Only the first character of text is examined, so
    // callers pass a single line.
    if (!text.empty() && (text[0] == '.' || text[0] == '\''))
        escaped += "\\&";
    // Builds a new string in one pass, so the backslashes added here are not escaped again. With
    // dashesAreMinus, "--uid-root ROOT" becomes "\-\-uid\-root ROOT"; without it, the dash in
    // "4-D" stays a hyphen. "DERIVED\SECONDARY" gets \e for its backslash in both cases.
    for (char c : text) {
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-' && dashesAreMinus)
            escaped += "\\-";
        else
            escaped += c;
    }
    return escaped;
}

// An option's paragraph: its syntax in bold on the tag line, its description
// indented below, then, as sentences after it, what the manual adds (already
// man macros).
std::string optionParagraph(const std::string& syntax, const std::string& description, const char* details)
{
    // .TP takes the next line as the tag, so syntax has to fit on one line. "--volume N" yields
    // the tag "\fB\-\-volume N\fR", and the description on the line below becomes the indented
    // body.
    std::string paragraph = ".TP\n\\fB" + roffText(syntax, true) + "\\fR\n" + roffText(description, false);
    // The full stop closes the description, which the tables write without one, before the details
    // begin on a line of their own, where their macros are recognised.
    if (details != nullptr)
        paragraph += std::string(".\n") + details;
    // The final newline lets the next .TP or heading start a line, with or without details.
    return paragraph + "\n";
}

// body must already be markup and end with a newline; otherwise the .SH of the next section would
// be printed as part of its last line.
std::string section(const char* title, const std::string& body)
{
    return std::string(".SH ") + title + "\n" + body;
}

// OPTIONS: the usage text's single-letter options and long options, each
// from its table, with the manual's own paragraphs around them.
std::string optionsSection()
{
    // The introduction already holds the entries for -R and -S, so a row for either in
    // letterOptions would list it twice.
    std::string body = kOptionsIntroduction;
    for (const LetterOption& option : letterOptions())
        body += optionParagraph(option.syntax, option.description, option.details);
    // Goes in before the .SS heading, which keeps this letter among the single-letter options.
    body += kUnlistedOptions;
    body += ".SS Long options\n";
    // An ordinary literal, unlike the raw prose above, so each backslash meant for roff is
    // doubled.
    body += ".PP\nA long option is written \\fB\\-\\-name value\\fR or \\fB\\-\\-name=value\\fR; "
            "one without a value name takes no value.\n";
    for (const LongOption& option : longOptions()) {
        // Kept as plain text: optionParagraph escapes the dashes, and escaping them here as well
        // would print the backslashes.
        std::string syntax = std::string("--") + option.name;
        if (option.valueName != nullptr)
            syntax += std::string(" ") + option.valueName;
        // A LongOption has no field for extra manual text, so its paragraph ends with the
        // description.
        body += optionParagraph(syntax, option.description, nullptr);
    }
    return body;
}

}  // namespace

std::string manPage(const std::string& version)
{
    std::string page;
    // .TH comes first because it sets up the page's title and footer for the macros that follow.
    // version lies inside a quoted argument and roffText leaves double quotes as they are, so it
    // must contain none.
    page +=
        ".TH SLICEGRAFT 1 \"\" \"" + roffText(std::string(kProgram) + " " + version, false) + "\" \"User Commands\"\n";
    // Options and their words are looked up as written: no hyphenation, no
    // stretched spaces.
    page += ".nh\n.ad l\n";
    // Tools that index manual pages look for the form "name \- purpose" here, so the separator is
    // written as markup and only the purpose is escaped.
    page += section("NAME", std::string(kProgram) + " \\- " + roffText(kPurpose, false) + "\n");
    // The usage line is something to type, so its dashes become minus signs that survive copying
    // into a shell.
    page += section("SYNOPSIS", "\\fB" + std::string(kProgram) + "\\fR " + roffText(usageSynopsis(), true) + "\n");
    // From here on the bodies are markup already; passing them through roffText would print their
    // macros as text.
    page += section("DESCRIPTION", kDescription);
    page += section("OPTIONS", optionsSection());
    page += section("EXIT STATUS", kExitStatus);
    page += section("FILES", kFiles);
    page += section("EXAMPLES", kExamples);
    page += section("SEE ALSO", kSeeAlso);
    return page;
}

}  // namespace slicegraft
