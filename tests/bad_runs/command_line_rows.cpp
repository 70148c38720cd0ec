// Bad runs: the command line.

#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/long_options.h"
#include "tests/bad_runs/bad_run.h"
#include "tests/bad_runs/hostile_inputs.h"
#include "tests/bad_runs/work_folder.h"
#include "tests/expected_messages.h"
#include "tests/fixtures/fixture_series.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace badruns {

namespace {

// Shared by the five rows whose --volume value is refused; a missing value has a message of its
// own. The test matches these texts literally, escaping regex characters, so parentheses and dots
// can be written as they are.
const char* const kRefusedVolume = "\nError: --volume takes a whole number from 1 (the first volume) to 2147483647";
// The limit applies to the whole first number, not to its first digit: a root that begins 12345 is
// refused although it starts with the character 1.
constexpr const char* kRootWithoutSuchArcs =
    "\nError: --uid-root takes a UID root that starts with 0, 1 or 2, and after 0 or 1 with a number below 40";

// The standard reference and a volume of 8 x 8 x 3, which it reslices, with
// more options.
Arguments reslicedArguments(RowSetup& setup, const Arguments& options)
{
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. A
    // failed write marks the row as failed but lets the run go on.
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(8, 8, 4)));
    // Three slices against the reference's four: the difference in size is what makes the program
    // reslice and so use the voxel sizes. With equal sizes the options under test would be
    // ignored.
    EXPECT_TRUE(writeVolume(setup.path("vol"), 8, 8, 3));
    Arguments arguments = standardArguments();
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

// The standard inputs and arguments, with more options.
Arguments withStandardInputs(RowSetup& setup, const Arguments& options)
{
    // A failed assertion in there ends that helper alone. The arguments are still returned, and
    // the test leaves the row before starting the program.
    writeStandardInputs(setup);
    Arguments arguments = standardArguments();
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

// A row's name made at run time, kept for as long as the rows are.
const char* keptName(const std::string& name)
{
    // A list never moves its elements when it grows, so pointers handed out earlier stay valid. In
    // a vector, growth could move short strings, whose characters lie inside the string object
    // itself, and leave the earlier names dangling.
    static std::list<std::string> names;
    names.push_back(name);
    return names.back().c_str();
}

// Every long option of the table written with one dash (and, for one that
// takes a value, a value after it) refuses the command line, naming the
// option as it is written.
std::vector<BadRun> singleDashLongNameRows()
{
    std::vector<BadRun> rows;
    for (const LongOption& option : longOptions()) {
        const std::string name = option.name;
        std::string rowName = "single_dash_" + name;
        // GoogleTest accepts just letters, digits and underscores in the name of a parameterized
        // test, so a name such as list-series gives single_dash_list_series.
        for (char& c : rowName)
            if (c == '-')
                c = '_';
        Arguments options{"-" + name};
        // The value makes the command line complete but for the dash, so a refusal cannot be put
        // down to a missing value.
        if (option.valueName != nullptr)
            options.push_back("5");
        // The options are captured by copy: the lambda runs long after this loop's variables are
        // gone.
        rows.push_back({keptName(rowName), [options](RowSetup& s) { return withStandardInputs(s, options); }, 2,
                        std::string(kUsage) + "\nError: Unknown option -" + name +
                            " (long options take two dashes: --" + name + ")",
                        "out", kNoOutputFolder});
    }
    return rows;
}

}  // namespace

// Each row gives its name, its preparation, the exit status, the error text, the output folder and
// the expected outputs. The status decides what the text is compared with. For 2 it is the whole
// standard error, so those texts start with the usage; for any other status it is the part from
// the first error line on, so rows with status 1 start with a newline and "Error:", and rows that
// succeed expect an empty text.
std::vector<BadRun> commandLineRows()
{
    std::vector<BadRun> rows = singleDashLongNameRows();
    std::vector<BadRun> more = {
        {"no_arguments", [](RowSetup&) { return Arguments{}; }, 2, kUsage, "out", kNoOutputFolder},
        {"reference_folder_only",
         [](RowSetup&) {
             // No input is written, yet the usage alone is expected: the incomplete command line
             // has to be refused before anything is said about the absent folder.
             return Arguments{"-R", "ref"};
         },
         2, kUsage, "out", kNoOutputFolder},
        {"argument_of_256_characters",
         [](RowSetup& s) {
             // The other arguments are valid and their files exist, so the 256 characters are the
             // one thing left to refuse.
             writeStandardInputs(s);
             return Arguments{"-R", "ref", "-S", std::string(256, 'v'), "-o", "out"};
         },
         2, kUsage, "out", kNoOutputFolder},
        {"argument_of_10000_characters",
         [](RowSetup& s) {
             writeStandardInputs(s);
             return Arguments{"-R", std::string(10000, 'r'), "-S", "vol.img", "-o", "out"};
         },
         2, kUsage, "out", kNoOutputFolder},
        {"reference_folder_of_256_characters",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // The same length as in the row for -S above, now on the reference folder: the limit
             // has to hold for both options.
             return Arguments{"-R", std::string(256, 'r'), "-S", "vol.img", "-o", "out"};
         },
         2, kUsage, "out", kNoOutputFolder},
        {"source_volume_of_10000_characters",
         [](RowSetup& s) {
             writeStandardInputs(s);
             return Arguments{"-R", "ref", "-S", std::string(10000, 's'), "-o", "out"};
         },
         2, kUsage, "out", kNoOutputFolder},
        {"source_volume_given_twice",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // Both values are the same, so the repetition itself is refused and not a conflict
             // between two volumes.
             return Arguments{"-R", "ref", "-S", "vol.img", "-S", "vol.img", "-o", "out"};
         },
         2, kUsage, "out", kNoOutputFolder},
        {"voxel_size_beyond_single_precision",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // 1e39 is above the largest float, about 3.4e38, and is refused with the usage. A
             // size too small for a float, such as 1e-60 further down, becomes 0 instead and is
             // refused when the volume is resliced.
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "-x1e39"};
         },
         2, kUsage, "out", kNoOutputFolder},
        {"unknown_long_option",
         [](RowSetup& s) {
             writeStandardInputs(s);
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "--frobnicate"};
         },
         2, std::string(kUsage) + "\nError: Unknown option --frobnicate", "out", kNoOutputFolder},
        {"flag_given_a_value",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // The value must be refused by name, not dropped: with =yes ignored, this would be a
             // valid command line and the run would go ahead.
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "--recursive=yes"};
         },
         2, std::string(kUsage) + "\nError: --recursive takes no value", "out", kNoOutputFolder},
        {"series_listed_without_a_reference_folder",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // The listing needs -R; a source volume does not stand in for it.
             return Arguments{"--list-series", "-S", "vol.img"};
         },
         2, kUsage, "out", kNoOutputFolder},
        // Values the output series could not hold as given.
        {"series_description_of_65_characters",
         [](RowSetup& s) {
             // One character above the limit of 64. The value is a separate argument here and
             // follows an equals sign in the next row, so both spellings reach the check.
             return withStandardInputs(s, {"--series-description", std::string(65, 'd')});
         },
         2,
         std::string(kUsage) +
             "\nError: --series-description takes 1 to 64 characters of printable ASCII without a backslash",
         "out", kNoOutputFolder},
        {"series_description_with_a_backslash",
         [](RowSetup& s) { return withStandardInputs(s, {"--series-description=CT\\MR"}); }, 2,
         std::string(kUsage) +
             "\nError: --series-description takes 1 to 64 characters of printable ASCII without a backslash",
         "out", kNoOutputFolder},
        {"series_number_not_an_integer",
         [](RowSetup& s) {
             // A parser that stops at the first character that is no digit would take this as 12.
             // In the next row, 4294967296 is 2 to the power 32, which would become 0 if cut to 32
             // bits.
             return withStandardInputs(s, {"--series-number", "12a"});
         },
         2, std::string(kUsage) + "\nError: --series-number takes a whole number from -2147483648 to 2147483647", "out",
         kNoOutputFolder},
        {"series_number_beyond_32_bits",
         [](RowSetup& s) { return withStandardInputs(s, {"--series-number=4294967296"}); }, 2,
         std::string(kUsage) + "\nError: --series-number takes a whole number from -2147483648 to 2147483647", "out",
         kNoOutputFolder},
        // --volume counts from 1.
        {"volume_0",
         [](RowSetup& s) {
             return withStandardInputs(s, {"--volume", "0"});
         },
         2, std::string(kUsage) + kRefusedVolume, "out", kNoOutputFolder},
        {"volume_not_a_number", [](RowSetup& s) { return withStandardInputs(s, {"--volume=second"}); }, 2,
         std::string(kUsage) + kRefusedVolume, "out", kNoOutputFolder},
        {"volume_negative", [](RowSetup& s) { return withStandardInputs(s, {"--volume=-1"}); }, 2,
         std::string(kUsage) + kRefusedVolume, "out", kNoOutputFolder},
        {"volume_with_a_fraction",
         [](RowSetup& s) {
             // Reading up to the dot would give 1, a valid volume, so the row shows that the whole
             // text has to be a number.
             return withStandardInputs(s, {"--volume", "1.5"});
         },
         2, std::string(kUsage) + kRefusedVolume, "out", kNoOutputFolder},
        {"volume_beyond_32_bits",
         [](RowSetup& s) {
             // One more than the largest accepted number, 2147483647; wrapped to a signed 32-bit
             // number it would turn negative.
             return withStandardInputs(s, {"--volume", "2147483648"});
         },
         2, std::string(kUsage) + kRefusedVolume, "out", kNoOutputFolder},
        {"volume_without_its_value", [](RowSetup& s) { return withStandardInputs(s, {"--volume"}); }, 2,
         std::string(kUsage) + "\nError: --volume needs a value (N)", "out", kNoOutputFolder},
        {"uid_root_leaving_no_room_for_the_suffix",
         [](RowSetup& s) {
             // This root has 33 characters, one above the limit, and its numbers are otherwise
             // well formed.
             return withStandardInputs(s, {"--uid-root", "1.2.826.0.1.3680043.10.9999999999"});
         },
         2,
         std::string(kUsage) +
             "\nError: --uid-root takes a UID root of at most 32 characters: numbers joined by dots, none with a leading zero",
         "out", kNoOutputFolder},
        {"uid_root_with_a_leading_zero", [](RowSetup& s) { return withStandardInputs(s, {"--uid-root=1.2.826.01"}); },
         2,
         std::string(kUsage) +
             "\nError: --uid-root takes a UID root of at most 32 characters: numbers joined by dots, none with a leading zero",
         "out", kNoOutputFolder},
        // Roots that no object identifier has: dciodvfy calls every UID under
        // them an illegal root.
        {"uid_root_of_one_number_zero",
         [](RowSetup& s) {
             // A lone 0 has no leading zero, so the message about the form does not apply. It is
             // refused because a root that starts with 0 needs a second number below 40.
             return withStandardInputs(s, {"--uid-root", "0"});
         },
         2, std::string(kUsage) + kRootWithoutSuchArcs, "out", kNoOutputFolder},
        {"uid_root_under_three", [](RowSetup& s) { return withStandardInputs(s, {"--uid-root=3.1"}); }, 2,
         std::string(kUsage) + kRootWithoutSuchArcs, "out", kNoOutputFolder},
        {"uid_root_of_one_32_digit_number",
         [](RowSetup& s) {
             // Exactly 32 characters and no leading zero, so the length check lets it pass. It
             // fails because its first and only number is not 0, 1 or 2.
             return withStandardInputs(s, {"--uid-root", "12345678901234567890123456789012"});
         },
         2, std::string(kUsage) + kRootWithoutSuchArcs, "out", kNoOutputFolder},
        {"uid_root_with_a_second_number_of_40_under_1",
         [](RowSetup& s) {
             // 40 is the lowest second number refused under 1; 39 would still be below the limit.
             return withStandardInputs(s, {"--uid-root", "1.40.5"});
         },
         2, std::string(kUsage) + kRootWithoutSuchArcs, "out", kNoOutputFolder},
        {"derived_with_a_value", [](RowSetup& s) { return withStandardInputs(s, {"--derived=yes"}); }, 2,
         std::string(kUsage) + "\nError: --derived takes no value", "out", kNoOutputFolder},
        {"keep_values_with_a_value", [](RowSetup& s) { return withStandardInputs(s, {"--keep-values=exact"}); }, 2,
         std::string(kUsage) + "\nError: --keep-values takes no value", "out", kNoOutputFolder},
        {"default_output_root_over_255_characters",
         [](RowSetup& s) {
             writeStandardInputs(s);
             // The name has 249 + 4 = 253 characters, fewer than the 256 refused with the usage
             // above. The run therefore gets past the command line and ends with status 1 at the
             // default output root, which is needed because -o is left out.
             return Arguments{"-R", "ref", "-S", std::string(249, 'v') + ".xyz"};
         },
         1, "\nError: Default output root is longer than 255 characters; name one with -o", "out", kNoOutputFolder},

        // Voxel sizes that are not positive: refused where they are used (a
        // volume of another size than the reference is resliced), ignored
        // where they are not.
        {"zero_voxel_size_resliced", [](RowSetup& s) { return reslicedArguments(s, {"-z0"}); }, 1,
         "\nError: Voxel size -z is 0; it must be a positive number attached to its option, as in -z2.5", "out",
         kNoOutputFolder},
        {"voxel_size_detached_from_its_option_resliced",
         [](RowSetup& s) {
             // A size counts only when attached: -z alone reads as 0, and the 2.5 after it is not
             // taken as its value, which is why the message reports 0.
             return reslicedArguments(s, {"-z", "2.5"});
         },
         1, "\nError: Voxel size -z is 0; it must be a positive number attached to its option, as in -z2.5", "out",
         kNoOutputFolder},
        {"negative_voxel_size_resliced",
         [](RowSetup& s) {
             // The valid -y2 comes first to show that the message names the option at fault, and
             // with the value it was given.
             return reslicedArguments(s, {"-y2", "-x-1"});
         },
         1, "\nError: Voxel size -x is -1; it must be a positive number attached to its option, as in -x2.5", "out",
         kNoOutputFolder},
        {"voxel_size_too_small_for_single_precision_resliced",
         [](RowSetup& s) { return reslicedArguments(s, {"-y1e-60"}); }, 1,
         "\nError: Voxel size -y is 0; it must be a positive number attached to its option, as in -y2.5", "out",
         kNoOutputFolder},
        {"zero_voxel_sizes_unused_in_same_geometry",
         [](RowSetup& s) {
             // Volume and reference are both 8 x 8 x 4, so nothing is resliced and neither bad
             // size is used. The run succeeds with one output for each of the 4 slices.
             writeStandardInputs(s);
             Arguments arguments = standardArguments();
             arguments.insert(arguments.end(), {"-x0", "-z", "2.5"});
             return arguments;
         },
         0, "", "out", 4},

        // Any other single-dash argument keeps the letter parse: "-r", a
        // cluster led by r and a mere prefix of --recursive all resample the
        // 8 x 8 x 3 volume onto the reference's 4 slices (resliced, it would
        // make 3).
        {"single_dash_r_resamples", [](RowSetup& s) { return reslicedArguments(s, {"-r"}); }, 0, "", "out", 4},
        {"single_dash_cluster_led_by_r_resamples", [](RowSetup& s) { return reslicedArguments(s, {"-rx2"}); }, 0, "",
         "out", 4},
        {"single_dash_prefix_of_a_long_name_resamples", [](RowSetup& s) { return reslicedArguments(s, {"-recursiv"}); },
         0, "", "out", 4},
        {"single_dash_word_without_letters_is_skipped",
         [](RowSetup& s) { return reslicedArguments(s, {"-placements"}); }, 0, "", "out", 3},
    };
    // The generated rows come first, then the table. Names must be unique across all areas, since
    // GoogleTest refuses two parameters with the same name.
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

}  // namespace badruns

}  // namespace slicegraft
