/*
 * Tests the command line parser together with the path and usage helpers around it. Tables of
 * cases run through parseCommandLine, and each compares the verdict, the reason and the settings
 * left behind, for refused lines too. Further tests walk the option tables themselves, so that an
 * option added there is checked for its one-dash refusal and its README entry without a new case.
 * The README's path comes from a macro, and the expected usage text from a shared header.
 */
#include "app/command_line.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/long_options.h"
#include "app/source_file.h"
#include "tests/expected_messages.h"

namespace slicegraft {

namespace {

// A case's name as a test name: its letters and digits, '_' for the rest.
template <typename Case> std::string caseNameOf(const testing::TestParamInfo<Case>& info)
{
    // GoogleTest accepts only letters, digits and underscores in a parameter's name and wants each
    // name once per suite. "g is skipped" becomes g_is_skipped, so two cases must differ in more
    // than punctuation.
    std::string name = info.param.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// One line for the single-letter parse with the settings it must leave. A refused line has
// expectations too: "-R ref" alone is refused, yet referenceFolder holds "ref". Where an argument
// is too long the fields are expected empty even after "-R r", as the lengths are checked before
// anything is stored.
struct ParseCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program name
    // Acceptance depends on how many values were taken, not on which: "-R a -R b" passes with an
    // empty source, while three values are refused.
    bool accepted;
    std::string referenceFolder;
    std::string sourcePath;
    std::string outputRoot;
    std::string seriesUid;
    // An axis not mentioned is 1. "-x" followed by a separate "2.5" gives 0, because the number
    // has to be attached to its letter.
    double voxelSize[3];
    // Set by -r, also when it follows a skipped letter as in "-gr" or has text after it as in
    // "-rx2".
    bool rescale;
};

// Runs the parser on arguments given without the program name and reduces the status to accepted
// or refused. problem, when asked for, receives the reason, which is empty on success and for
// refusals of the single-letter parse.
bool parse(const std::vector<std::string>& arguments, ConversionSettings& settings, std::string& programName,
           const char* argument0 = "slicegraft", std::string* problem = nullptr)
{
    // The pointers refer into argument0 and the strings of arguments, which outlive the call. No
    // null pointer ends the list; the parser is given the count.
    std::vector<const char*> argv{argument0};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    const CommandLineStatus parsed =
        parseCommandLine(static_cast<int>(argv.size()), argv.data(), settings, programName);
    if (problem != nullptr)
        *problem = parsed.reason();
    return parsed.ok();
}

// Laid out by hand, so that each case reads at a glance.
// clang-format off
const ParseCase kParseCases[] = {
    {"nothing", {}, false, "", "", "", "", {1, 1, 1}, false},
    {"reference then source", {"-R", "ref", "-S", "vol.img"}, true, "ref", "vol.img", "", "", {1, 1, 1}, false},
    {"source then reference", {"-S", "vol.img", "-R", "ref"}, true, "ref", "vol.img", "", "", {1, 1, 1}, false},
    {"pending marks take values in fixed order", {"-S", "-R", "a", "b"}, true, "a", "b", "", "", {1, 1, 1}, false},
    {"reference alone", {"-R", "ref"}, false, "ref", "", "", "", {1, 1, 1}, false},
    {"reference twice counts two", {"-R", "a", "-R", "b"}, true, "b", "", "", "", {1, 1, 1}, false},
    {"three acceptances", {"-R", "a", "-S", "b", "-S", "d"}, false, "a", "d", "", "", {1, 1, 1}, false},
    {"attached voxel size", {"-R", "r", "-S", "s", "-x2.5"}, true, "r", "s", "", "", {2.5, 1, 1}, false},
    {"detached voxel size is 0 and ignored", {"-R", "r", "-S", "s", "-x", "2.5"}, true, "r", "s", "", "", {0, 1, 1}, false},
    {"first letter decides", {"-R", "r", "-S", "s", "-xyz"}, true, "r", "s", "", "", {0, 1, 1}, false},
    {"negative voxel size", {"-R", "r", "-S", "s", "-x-1"}, true, "r", "s", "", "", {-1, 1, 1}, false},
    {"longest numeric prefix", {"-R", "r", "-S", "s", "-y 1.5e1mm", "-z.25"}, true, "r", "s", "", "", {1, 15, 0.25}, false},
    {"no hexadecimal or infinity", {"-R", "r", "-S", "s", "-x0x10", "-yinf"}, true, "r", "s", "", "", {0, 0, 1}, false},
    {"rescale letter first", {"-R", "r", "-S", "s", "-rx2"}, true, "r", "s", "", "", {1, 1, 1}, true},
    {"g is skipped", {"-R", "r", "-S", "s", "-gr"}, true, "r", "s", "", "", {1, 1, 1}, true},
    {"g alone has no effect", {"-R", "r", "-S", "s", "-g"}, true, "r", "s", "", "", {1, 1, 1}, false},
    {"value attached to R is ignored", {"-Rfolder", "ref", "-S", "s"}, true, "ref", "s", "", "", {1, 1, 1}, false},
    {"empty output root", {"-o", "", "-R", "r", "-S", "s"}, true, "r", "s", "", "", {1, 1, 1}, false},
    {"empty values count", {"-R", "", "-S", ""}, true, "", "", "", "", {1, 1, 1}, false},
    {"extra value without mark", {"extra", "-R", "ref", "-S", "vol"}, true, "ref", "vol", "", "", {1, 1, 1}, false},
    {"output root and uid", {"-u", "1.2.3", "-o", "out", "-R", "r", "-S", "s"}, true, "r", "s", "out", "1.2.3", {1, 1, 1}, false},
    {"N takes and discards", {"-N", "x", "-R", "r", "-S", "s"}, true, "r", "s", "", "", {1, 1, 1}, false},
    {"a dash argument is never a value", {"-R", "-folder", "-S", "s"}, false, "s", "", "", "", {1, 1, 1}, false},
    {"255 characters fit", {"-R", std::string(255, 'a'), "-S", "s"}, true, std::string(255, 'a'), "s", "", "", {1, 1, 1}, false},
    {"256 characters refuse", {"-R", std::string(256, 'a'), "-S", "s"}, false, "", "", "", "", {1, 1, 1}, false},
    {"long ignored argument refuses", {"-R", "r", "-S", "s", std::string(10000, 'v')}, false, "", "", "", "", {1, 1, 1}, false},
    {"long option argument refuses", {"-R", "r", "-S", "s", "-" + std::string(300, 'q')}, false, "", "", "", "", {1, 1, 1}, false},
};
// clang-format on

class ParseTest : public testing::TestWithParam<ParseCase> { };

// Checks every field after every line, so that a value landing in the wrong place shows up. In "-S
// -R a b" the reference gets a and the source b: waiting marks are served in a fixed order, not in
// the order written. In "-R -folder -S s" the reference therefore takes s, and the line is refused
// for want of a second value.
TEST_P(ParseTest, FillsSettings)
{
    const ParseCase& c = GetParam();
    ConversionSettings settings;
    std::string programName;
    EXPECT_EQ(parse(c.arguments, settings, programName), c.accepted);
    EXPECT_EQ(settings.referenceFolder, c.referenceFolder);
    EXPECT_EQ(settings.sourcePath, c.sourcePath);
    EXPECT_EQ(settings.outputRoot, c.outputRoot);
    EXPECT_EQ(settings.seriesUid, c.seriesUid);
    // Exact comparison is fine here, since the sizes in the table (2.5, 15, 0.25 and whole
    // numbers) have exact binary forms. "-y 1.5e1mm" gives 15: the longest numeric start counts
    // and the rest is dropped.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(settings.voxelSize[k], c.voxelSize[k]) << "axis " << k;
    EXPECT_EQ(settings.rescale, c.rescale);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseTest, testing::ValuesIn(kParseCases), caseNameOf<ParseCase>);

// Long options beside the single-letter ones: "--name value" or "--name=value".
struct LongOptionCase {
    // Becomes part of the test's name through caseNameOf, so it has to be unique within the table.
    const char* name;
    std::vector<std::string> arguments;  // after the program name
    bool accepted;
    // The full text of the reason, compared word for word; empty for an accepted line.
    std::string problem;
    // FromSource stands for no choice made on the line, and it also remains after a refused value.
    Placement placement;
    // Shows how far the parse got. With "--frob=1" in front it is still empty, because the refusal
    // came before -R was read; with the bad option at the end it is "r".
    std::string referenceFolder;
};

// Laid out by hand, so that each case reads at a glance.
// clang-format off
const LongOptionCase kLongOptionCases[] = {
    {"value as the next argument", {"-R", "r", "-S", "s", "--placement", "header"}, true, "", Placement::Header, "r"},
    {"value attached", {"--placement=centre", "-R", "r", "-S", "s"}, true, "", Placement::Centre, "r"},
    {"american spelling", {"--placement=center", "-R", "r", "-S", "s"}, true, "", Placement::Centre, "r"},
    {"last one holds", {"--placement=centre", "--placement", "header", "-R", "r", "-S", "s"}, true, "",
     Placement::Header, "r"},
    {"without it the source decides", {"-R", "r", "-S", "s"}, true, "", Placement::FromSource, "r"},
    {"a pending mark waits across a long option", {"-R", "--placement", "header", "r", "-S", "s"}, true, "",
     Placement::Header, "r"},
    {"unknown option", {"-R", "r", "-S", "s", "--frobnicate"}, false, "Unknown option --frobnicate",
     Placement::FromSource, "r"},
    {"unknown option with a value", {"--frob=1", "-R", "r", "-S", "s"}, false, "Unknown option --frob",
     Placement::FromSource, ""},
    {"missing value", {"-R", "r", "-S", "s", "--placement"}, false, "--placement needs a value (header|centre)",
     Placement::FromSource, "r"},
    {"bad value", {"-R", "r", "-S", "s", "--placement", "top"}, false,
     "--placement takes header or centre, not \"top\"", Placement::FromSource, "r"},
    {"empty attached value", {"-R", "r", "-S", "s", "--placement="}, false,
     "--placement takes header or centre, not \"\"", Placement::FromSource, "r"},
    // Not a letter after the two dashes: the single-letter parse, as always
    // ("--" skips to nothing; "--5" holds no option letter).
    {"two dashes alone", {"-R", "r", "-S", "s", "--"}, true, "", Placement::FromSource, "r"},
    {"two dashes and a digit", {"-R", "r", "-S", "s", "--5"}, true, "", Placement::FromSource, "r"},
    // One dash and exactly a long option's name: a long option mistyped,
    // refused (every name: SingleDashLongNames).
    {"one dash and a long option's name", {"-R", "r", "-S", "s", "-placement"}, false,
     "Unknown option -placement (long options take two dashes: --placement)", Placement::FromSource, "r"},
    // One dash and any other word: the single-letter parse, as always (this
    // one holds no option letter).
    {"one dash and a word keeps its first letter", {"-R", "r", "-S", "s", "-placements"}, true, "",
     Placement::FromSource, "r"},
};
// clang-format on

class LongOptionTest : public testing::TestWithParam<LongOptionCase> { };

// The reason is checked along with the verdict, since a line could be refused for the wrong cause.
// The settings follow, to show that a long option neither uses up a waiting -R nor takes its
// value: "-R --placement header r" still gives the reference r.
TEST_P(LongOptionTest, ParsesOrRefusesWithItsReason)
{
    const LongOptionCase& c = GetParam();
    ConversionSettings settings;
    std::string programName;
    std::string problem;
    EXPECT_EQ(parse(c.arguments, settings, programName, "slicegraft", &problem), c.accepted);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(settings.placement, c.placement);
    EXPECT_EQ(settings.referenceFolder, c.referenceFolder);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongOptionTest, testing::ValuesIn(kLongOptionCases), caseNameOf<LongOptionCase>);

TEST(LongOptions, FlagsTakeNoValueAndListingNeedsOnlyTheReference)
{
    // The expected flags hold for refused lines as well. "--list-series -S s" is refused for lack
    // of a reference, but listSeries is already true; "--recursive=yes" is refused before
    // recursive is set.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        // With --list-series a reference is enough and a source does no harm; without it,
        // "--recursive -R r" is refused.
        bool accepted;
        std::string problem;
        bool recursive;
        bool listSeries;
    } cases[] = {
        {"recursive", {"-R", "r", "--recursive", "-S", "s"}, true, "", true, false},
        {"recursive with a value",
         {"-R", "r", "-S", "s", "--recursive=yes"},
         false,
         "--recursive takes no value",
         false,
         false},
        {"flag leaves the next argument alone", {"--recursive", "-R", "r", "-S", "s"}, true, "", true, false},
        {"list series without a source", {"--list-series", "-R", "r"}, true, "", false, true},
        {"list series in a tree", {"-R", "r", "--recursive", "--list-series"}, true, "", true, true},
        {"list series with a source", {"--list-series", "-R", "r", "-S", "s"}, true, "", false, true},
        {"list series without a reference", {"--list-series", "-S", "s"}, false, "", false, true},
        {"list series alone", {"--list-series"}, false, "", false, true},
        {"conversion without a source", {"--recursive", "-R", "r"}, false, "", true, false},
    };
    for (const auto& c : cases) {
        // Names the case in each failure message of this pass, as the loop is a single test.
        SCOPED_TRACE(c.name);
        ConversionSettings settings;
        std::string programName;
        std::string problem;
        EXPECT_EQ(parse(c.arguments, settings, programName, "slicegraft", &problem), c.accepted);
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(settings.recursive, c.recursive);
        EXPECT_EQ(settings.listSeries, c.listSeries);
    }
}

// The options that set what the output series shows.
struct SeriesOptionCase {
    // A case of the options that describe the output series. Its arguments come after a complete
    // "-R r -S s", so any refusal is due to them alone.
    const char* name;
    std::vector<std::string> arguments;  // after "-R r -S s"
    bool accepted;
    std::string problem;
    // Unset is not the same as empty: nullopt means the option was absent or refused, and an empty
    // description is itself refused.
    std::optional<std::string> description;
    // Covers the signed 32-bit range. -5 is taken, and 2147483648, one above the largest value, is
    // refused.
    std::optional<std::int32_t> number;
    bool derived;
    std::string uidRoot;
    // The default lets cases that do not concern it leave it out, so it must stay the last member.
    bool keepValues = false;
};

// The refusal texts are defined before the table because it copies them while it is being
// initialized, and objects of one source file are initialized in order of definition. In the
// non-ASCII case the literal is split after \xa4, since the d and e that follow would otherwise be
// read as further hexadecimal digits.
const std::string kRefusedDescription =
    "--series-description takes 1 to 64 characters of printable ASCII without a backslash";
const std::string kRefusedNumber = "--series-number takes a whole number from -2147483648 to 2147483647";
// The limit is tested one character above it: "1." and 31 nines make 33. A leading zero, a final
// dot and a letter each have a case of their own.
const std::string kRefusedRoot =
    "--uid-root takes a UID root of at most 32 characters: numbers joined by dots, none with a leading zero";

// Laid out by hand, so that each case reads at a glance.
// clang-format off
const SeriesOptionCase kSeriesOptionCases[] = {
    {"none", {}, true, "", std::nullopt, std::nullopt, false, ""},
    {"all four", {"--series-description", "Registered CT", "--series-number=901", "--derived",
                  "--uid-root", "1.2.826.0.1.3680043.10.99"},
     true, "", std::string("Registered CT"), 901, true, "1.2.826.0.1.3680043.10.99"},
    {"description of 64 characters", {"--series-description=" + std::string(64, 'd')}, true, "",
     std::string(64, 'd'), std::nullopt, false, ""},
    {"description with an equals sign", {"--series-description=a=b"}, true, "", std::string("a=b"),
     std::nullopt, false, ""},
    {"negative number", {"--series-number", "-5"}, true, "", std::nullopt, -5, false, ""},
    {"description of 65 characters", {"--series-description", std::string(65, 'd')}, false, kRefusedDescription,
     std::nullopt, std::nullopt, false, ""},
    {"empty description", {"--series-description="}, false, kRefusedDescription, std::nullopt, std::nullopt,
     false, ""},
    {"description with a backslash", {"--series-description", "a\\b"}, false, kRefusedDescription,
     std::nullopt, std::nullopt, false, ""},
    {"description beyond ASCII", {"--series-description", "Sch\xc3\xa4" "del"}, false, kRefusedDescription,
     std::nullopt, std::nullopt, false, ""},
    {"description with a line break", {"--series-description", "a\nb"}, false, kRefusedDescription,
     std::nullopt, std::nullopt, false, ""},
    {"number with a fraction", {"--series-number", "1.5"}, false, kRefusedNumber, std::nullopt, std::nullopt,
     false, ""},
    {"number beyond 32 bits", {"--series-number", "2147483648"}, false, kRefusedNumber, std::nullopt,
     std::nullopt, false, ""},
    {"number missing", {"--series-number"}, false, "--series-number needs a value (N)", std::nullopt,
     std::nullopt, false, ""},
    {"derived with a value", {"--derived=yes"}, false, "--derived takes no value", std::nullopt, std::nullopt,
     false, ""},
    {"root of 33 characters", {"--uid-root", "1." + std::string(31, '9')}, false, kRefusedRoot, std::nullopt,
     std::nullopt, false, ""},
    {"root with a leading zero", {"--uid-root=1.2.03"}, false, kRefusedRoot, std::nullopt, std::nullopt, false,
     ""},
    {"root ending in a dot", {"--uid-root=1.2."}, false, kRefusedRoot, std::nullopt, std::nullopt, false, ""},
    {"root with a letter", {"--uid-root=1.2.x"}, false, kRefusedRoot, std::nullopt, std::nullopt, false, ""},
    {"keep values", {"--keep-values"}, true, "", std::nullopt, std::nullopt, false, "", true},
    {"keep values with the others", {"--derived", "--keep-values", "--series-number", "4"}, true, "", std::nullopt, 4,
     true, "", true},
    {"keep values with a value", {"--keep-values=yes"}, false, "--keep-values takes no value", std::nullopt,
     std::nullopt, false, ""},
};
// clang-format on

class SeriesOptionTest : public testing::TestWithParam<SeriesOptionCase> { };

TEST_P(SeriesOptionTest, ParsesOrRefusesWithItsReason)
{
    const SeriesOptionCase& c = GetParam();
    std::vector<std::string> arguments{"-R", "r", "-S", "s"};
    // Appended after the two required values, so that the line is complete before the tested
    // options are reached.
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ConversionSettings settings;
    std::string programName;
    std::string problem;
    EXPECT_EQ(parse(arguments, settings, programName, "slicegraft", &problem), c.accepted);
    EXPECT_EQ(problem, c.problem);
    // Compares optionals, so an unset value differs from every set one.
    EXPECT_EQ(settings.seriesDescription, c.description);
    EXPECT_EQ(settings.seriesNumber, c.number);
    EXPECT_EQ(settings.derived, c.derived);
    EXPECT_EQ(settings.uidRoot, c.uidRoot);
    EXPECT_EQ(settings.keepValues, c.keepValues);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesOptionTest, testing::ValuesIn(kSeriesOptionCases), caseNameOf<SeriesOptionCase>);

// Every long option of the table, written with one dash, refuses the line
// where it stands, before the count of values and whatever follows it (the
// value it would take, a flag's value attached by "=" aside: that is no name).
TEST(LongOptions, SingleDashLongNamesAreRefused)
{
    // Walks the parser's own table, so a new option is covered as soon as it is listed there.
    for (const LongOption& option : longOptions()) {
        const std::string name = option.name;
        SCOPED_TRACE(name);
        // For recursive this reads: Unknown option -recursive (long options take two dashes:
        // --recursive).
        const std::string reason = "Unknown option -" + name + " (long options take two dashes: --" + name + ")";
        // Four positions: after a complete line, first with a value behind it, alone on an
        // incomplete line, and between -R and its value. The same refusal is expected in all four.
        const std::vector<std::string> lines[] = {
            {"-R", "r", "-S", "s", "-" + name},
            {"-" + name, "5", "-R", "r", "-S", "s"},
            {"-" + name},
            {"-R", "-" + name, "r", "-S", "s"},
        };
        for (const std::vector<std::string>& arguments : lines) {
            std::vector<const char*> argv{"slicegraft"};
            for (const std::string& argument : arguments)
                argv.push_back(argument.c_str());
            ConversionSettings settings;
            std::string programName;
            const CommandLineStatus status =
                parseCommandLine(static_cast<int>(argv.size()), argv.data(), settings, programName);
            // Built without the parse helper, because the kind of refusal is needed and not only
            // its text.
            EXPECT_EQ(status.kind(), CommandLineProblem::kUnknownOption);
            EXPECT_EQ(status.reason(), reason);
            // A name such as -recursive starts with r, which the letter parse would take as -r;
            // the setting has to stay false.
            EXPECT_FALSE(settings.rescale);
        }
        // Compares addresses: the lookup must return the very entry of the table, not an equal
        // copy.
        EXPECT_EQ(singleDashLongOption(("-" + name).c_str()), &option);
    }
}

// Every other argument of one dash keeps the single-letter parse: real
// letters alone or in clusters, values attached to them, words that are not
// exactly a long option's name (a prefix, a longer word, other capitals),
// and a long option's name given as a value.
TEST(LongOptions, OtherSingleDashArgumentsKeepTheLetterParse)
{
    // Near misses of long names. "-recursiv" and "-recursively" both set rescale through their
    // first letter, "-Recursive" is -R with an ignored tail and takes the next argument, and
    // "---recursive" reaches its r after the dashes are skipped.
    const struct {
        const char* name;
        std::vector<std::string> arguments;  // after "-S s"
        std::string referenceFolder;
        bool rescale;
        double voxelSizeX;
    } cases[] = {
        {"r alone", {"-R", "r", "-r"}, "r", true, 1},
        {"a cluster of letters", {"-R", "r", "-rx2"}, "r", true, 1},
        {"a letter with a value attached", {"-R", "r", "-x2.5"}, "r", false, 2.5},
        {"R with a word attached", {"-Rrecursive", "r"}, "r", false, 1},
        {"a prefix of a name", {"-R", "r", "-recursiv"}, "r", true, 1},
        {"a name and more", {"-R", "r", "-recursively"}, "r", true, 1},
        {"a name in other capitals", {"-Recursive", "r"}, "r", false, 1},
        {"a name after three dashes", {"-R", "r", "---recursive"}, "r", true, 1},
        {"a single dash alone", {"-R", "r", "-"}, "r", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The source comes first, so each case only has to supply the reference and the argument
        // under test.
        std::vector<std::string> arguments{"-S", "s"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ConversionSettings settings;
        std::string programName;
        std::string problem;
        EXPECT_TRUE(parse(arguments, settings, programName, "slicegraft", &problem));
        EXPECT_EQ(problem, "");
        EXPECT_EQ(settings.referenceFolder, c.referenceFolder);
        EXPECT_EQ(settings.rescale, c.rescale);
        EXPECT_EQ(settings.voxelSize[0], c.voxelSizeX);
        // No spelling in the table may switch on the long option that it resembles.
        EXPECT_FALSE(settings.recursive);
    }
    // A value is never a name: --series-description takes "-derived" as its text.
    ConversionSettings settings;
    std::string programName;
    EXPECT_TRUE(parse({"-R", "r", "-S", "s", "--series-description", "-derived"}, settings, programName));
    // The same text standing as an option of its own would refuse the line, so this shows that the
    // value is taken before the one-dash check could see it.
    EXPECT_EQ(settings.seriesDescription, std::optional<std::string>("-derived"));
    EXPECT_FALSE(settings.derived);
    // The lookup wants exactly one dash and the bare name: two dashes, none, or an attached value
    // all find nothing.
    EXPECT_EQ(singleDashLongOption("--recursive"), nullptr);
    EXPECT_EQ(singleDashLongOption("recursive"), nullptr);
    EXPECT_EQ(singleDashLongOption("-recursive=yes"), nullptr);
}

TEST(LongOptions, OnlyDashDashLetterIsALongOption)
{
    EXPECT_TRUE(isLongOptionArgument("--placement"));
    // The form decides: two dashes and then a letter, even when the letter is also a single-letter
    // option. "--" and "--5" are left to the letter parse.
    EXPECT_TRUE(isLongOptionArgument("--x"));
    EXPECT_FALSE(isLongOptionArgument("--"));
    EXPECT_FALSE(isLongOptionArgument("--5"));
    EXPECT_FALSE(isLongOptionArgument("-placement"));
    EXPECT_FALSE(isLongOptionArgument("placement"));
}

TEST(LongOptions, VoxelSizeLettersAreRecordedAsGiven)
{
    ConversionSettings settings;
    std::string programName;
    // Stops the test on failure, as the flags below mean nothing for a refused line.
    ASSERT_TRUE(parse({"-R", "r", "-S", "s", "-z2"}, settings, programName));
    EXPECT_FALSE(settings.voxelSizeGiven[0]);
    EXPECT_FALSE(settings.voxelSizeGiven[1]);
    // An axis that was not given has the size 1 as well, so this flag is what tells a given 1 from
    // the default.
    EXPECT_TRUE(settings.voxelSizeGiven[2]);
}

std::string readmeText()
{
    std::ifstream readme(SLICEGRAFT_README);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string. An unreadable README gives empty text, on which the callers'
    // own checks then fail.
    EXPECT_TRUE(readme) << SLICEGRAFT_README;
    return std::string((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
}

// The letters that a single-letter option's syntax names: "-o <out_root>"
// names o, "-[xyz]<float>" names x, y and z.
std::string lettersOf(const std::string& syntax)
{
    // For "-[xyz]<float>" the bracket closes at position 5, so 5 - 2 = 3 characters from position
    // 2 give "xyz". Any other syntax gives the one character after the dash.
    if (syntax.compare(0, 2, "-[") == 0)
        return syntax.substr(2, syntax.find(']') - 2);
    return syntax.substr(1, 1);
}

// The README's usage section lists every single-letter option of the usage
// text, each letter as an option of its own ("-x" standing alone).
TEST(LetterOptions, TheReadmeListsEveryOne)
{
    const std::string text = readmeText();
    const std::size_t start = text.find("## Usage");
    // Has to end the test here: substr with npos as its start would throw.
    ASSERT_NE(start, std::string::npos);
    // The section runs up to the next heading of the same level. If it is the last one, the length
    // is far too large and substr cuts it at the end of the text.
    const std::string section = text.substr(start, text.find("\n## ", start + 1) - start);
    for (const LetterOption& option : letterOptions()) {
        for (char letter : lettersOf(option.syntax)) {
            // The space in front keeps the search from matching the second dash of a long option.
            const std::string written = std::string(" -") + letter;
            bool found = false;
            for (std::size_t at = section.find(written); at != std::string::npos && !found;
                 at = section.find(written, at + 1)) {
                const std::size_t after = at + written.size();
                // The character after the letter must not be a letter or digit, so " -out" does
                // not count as an entry for o. The end of the section is accepted too, and testing
                // it first avoids reading past the text.
                found = after == section.size() || !isalnum(static_cast<unsigned char>(section[after]));
            }
            EXPECT_TRUE(found) << written;
        }
    }
}

// The README's usage section lists every long option as the usage text does.
TEST(LongOptions, TheReadmeListsEveryOne)
{
    const std::string text = readmeText();
    for (const LongOption& option : longOptions()) {
        std::string usage = std::string("--") + option.name;
        // A flag has no value name and is looked for as "--derived"; an option with a value as
        // "--series-number N".
        if (option.valueName != nullptr)
            usage += std::string(" ") + option.valueName;
        EXPECT_NE(text.find(usage), std::string::npos) << usage;
        // The description is searched for character by character, so a line break inside it in the
        // README makes the test fail.
        EXPECT_NE(text.find(option.description), std::string::npos) << option.description;
    }
}

TEST(ProgramName, IsTheLastPathComponent)
{
    EXPECT_EQ(programNameOf("tools/slicegraft"), "slicegraft");
    EXPECT_EQ(programNameOf("slicegraft"), "slicegraft");
    // Only the slash separates components; a backslash is an ordinary character of the name.
    EXPECT_EQ(programNameOf("a\\b"), "a\\b");
    // Nothing follows the last slash, so the name is empty.
    EXPECT_EQ(programNameOf("dir/"), "");
}

// Every kind of refusal, with the reason it prints after the usage text (none
// for the single-letter parse's own refusals).
TEST(CommandLineRefusal, NamesItsProblem)
{
    // Lines with the kind of refusal each must give. Conflicts do not depend on order: --derived
    // is refused with --segmentation although it stands before it. A size of 1e39 is above the
    // largest single-precision number, about 3.4e38, and so has a kind of its own.
    const struct {
        const char* name;
        std::vector<std::string> arguments;  // after the program name
        CommandLineProblem problem;
        // Empty for an accepted line and also for incomplete lines, overlong texts and oversized
        // voxels, so kind has to be compared as well.
        std::string reason;
    } cases[] = {
        {"accepted", {"-R", "r", "-S", "s"}, CommandLineProblem::kNone, ""},
        {"nothing", {}, CommandLineProblem::kIncomplete, ""},
        {"source alone", {"-S", "s"}, CommandLineProblem::kIncomplete, ""},
        {"listing without a reference", {"--list-series", "-S", "s"}, CommandLineProblem::kIncomplete, ""},
        {"argument of 256 characters", {"-R", std::string(256, 'a'), "-S", "s"}, CommandLineProblem::kTextTooLong, ""},
        {"voxel size beyond single precision",
         {"-R", "r", "-S", "s", "-x1e39"},
         CommandLineProblem::kVoxelSizeTooLarge,
         ""},
        {"unknown option",
         {"-R", "r", "-S", "s", "--frob"},
         CommandLineProblem::kUnknownOption,
         "Unknown option --frob"},
        {"flag with a value",
         {"-R", "r", "-S", "s", "--derived=yes"},
         CommandLineProblem::kFlagWithValue,
         "--derived takes no value"},
        {"value missing",
         {"-R", "r", "-S", "s", "--series-number"},
         CommandLineProblem::kValueMissing,
         "--series-number needs a value (N)"},
        {"value refused",
         {"-R", "r", "-S", "s", "--placement", "top"},
         CommandLineProblem::kValueRefused,
         "--placement takes header or centre, not \"top\""},
        {"long option's name after one dash",
         {"-R", "r", "-S", "s", "-keep-values"},
         CommandLineProblem::kUnknownOption,
         "Unknown option -keep-values (long options take two dashes: --keep-values)"},
        {"segmentation accepted",
         {"-R", "r", "-S", "s", "--segmentation", "--segment-labels", "t.tsv", "--content-label", "LIVER_2",
          "--content-creator", "Doe^Jane"},
         CommandLineProblem::kNone,
         ""},
        {"segmentation with kept values",
         {"-R", "r", "-S", "s", "--segmentation", "--keep-values"},
         CommandLineProblem::kOptionsConflict,
         "--segmentation writes labels as segments; --keep-values has no meaning with it"},
        {"segmentation marked derived",
         {"--derived", "-R", "r", "-S", "s", "--segmentation"},
         CommandLineProblem::kOptionsConflict,
         "--segmentation writes an object derived from the reference already; --derived has no meaning with it"},
        {"segmentation with a preview",
         {"-R", "r", "-S", "s", "--segmentation", "--preview", "p.png"},
         CommandLineProblem::kNone,
         ""},
        {"label table without segmentation",
         {"-R", "r", "-S", "s", "--segment-labels", "t.tsv"},
         CommandLineProblem::kOptionsConflict,
         "--segment-labels has a meaning with --segmentation only"},
        {"content creator without segmentation",
         {"-R", "r", "-S", "s", "--content-creator", "Doe^Jane"},
         CommandLineProblem::kOptionsConflict,
         "--content-creator has a meaning with --segmentation only"},
        {"content label of small letters",
         {"-R", "r", "-S", "s", "--segmentation", "--content-label", "liver"},
         CommandLineProblem::kValueRefused,
         "--content-label takes 1 to 16 capital letters, digits, spaces and underscores"},
        {"content label of 17 characters",
         {"-R", "r", "-S", "s", "--segmentation", "--content-label", "ABCDEFGHIJKLMNOPQ"},
         CommandLineProblem::kValueRefused,
         "--content-label takes 1 to 16 capital letters, digits, spaces and underscores"},
        // A long option's refusal comes first, before the count of values.
        {"unknown option on an incomplete line",
         {"--frob"},
         CommandLineProblem::kUnknownOption,
         "Unknown option --frob"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"slicegraft"};
        for (const std::string& argument : c.arguments)
            argv.push_back(argument.c_str());
        ConversionSettings settings;
        std::string programName;
        const CommandLineStatus status =
            parseCommandLine(static_cast<int>(argv.size()), argv.data(), settings, programName);
        // The case's name is added to each message, since all cases share one test.
        EXPECT_EQ(status.kind(), c.problem) << c.name;
        EXPECT_EQ(status.reason(), c.reason) << c.name;
    }

    // The last component alone has 300 characters, above the 255 that fit, so the name is too long
    // even without its folder. The rest of the line is valid, which leaves the name as the only
    // cause.
    const std::string longName = "/usr/" + std::string(300, 'p');
    const char* const longProgram[] = {longName.c_str(), "-R", "r", "-S", "s"};
    ConversionSettings settings;
    std::string programName;
    EXPECT_EQ(parseCommandLine(5, longProgram, settings, programName).kind(), CommandLineProblem::kTextTooLong);
}

TEST(ProgramName, TooLongRefusesTheCommandLine)
{
    const std::string longName = "/usr/" + std::string(300, 'p');
    ConversionSettings settings;
    std::string programName;
    EXPECT_FALSE(parse({"-R", "r", "-S", "s"}, settings, programName, longName.c_str()));
    // A refused name is not stored, not even in shortened form.
    EXPECT_TRUE(programName.empty());
}

TEST(StripKnownExtensions, Table)
{
    // Covers the ends of the loop: no dot left (x.rec.ifh.4dint becomes x), an unknown extension
    // (a.b.img stops at a.b), capitals that do not match (scan.IMG), and a path that is nothing
    // but an extension, which becomes empty. scan.nii stays whole, as .nii is not among the
    // extensions removed here.
    const std::pair<const char*, const char*> cases[] = {
        {"scan.4dfp.img", "scan"},      {"scan.hdr.hdr", "scan"},           {"a.b.img", "a.b"},
        {"scan.IMG", "scan.IMG"},       {"study.b\\scan", "study.b\\scan"}, {".img", ""},
        {"data/scan.img", "data/scan"}, {"data/scan", "data/scan"},         {"x.rec.ifh.4dint", "x"},
        {"scan.nii", "scan.nii"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripKnownExtensions(c.first), c.second) << c.first;
}

TEST(Usage, TheEightLinesThenTheLongOptions)
{
    // printUsage writes to stderr, so the stream is captured around the call; GetCapturedStderr
    // ends the capture and returns the text.
    testing::internal::CaptureStderr();
    printUsage("slicegraft");
    const std::string text = testing::internal::GetCapturedStderr();
    // The whole text is compared, so any change to an option's usage line has to be made in kUsage
    // too.
    EXPECT_EQ(text, kUsage);
}

}  // namespace

}  // namespace slicegraft
