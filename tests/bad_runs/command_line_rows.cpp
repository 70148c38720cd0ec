// Bad runs: the command line.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bad_runs/bad_run.h"
#include "tests/bad_runs/hostile_inputs.h"
#include "tests/bad_runs/work_folder.h"
#include "tests/expected_messages.h"
#include "tests/fixtures/fixture_series.h"

namespace fs = std::filesystem;

namespace badruns {

std::vector<BadRun> commandLineRows()
{
    return {
        {"no_arguments", [](RowSetup&) { return Arguments{}; }, 2, kUsage, "out", kNoOutputFolder},
        {"reference_folder_only", [](RowSetup&) { return Arguments{"-R", "ref"}; }, 2, kUsage, "out", kNoOutputFolder},
        {"argument_of_256_characters",
         [](RowSetup& s) { writeStandardInputs(s); return Arguments{"-R", "ref", "-S", std::string(256, 'v'), "-o", "out"}; },
         2, kUsage, "out", kNoOutputFolder},
        {"argument_of_10000_characters",
         [](RowSetup& s) { writeStandardInputs(s); return Arguments{"-R", std::string(10000, 'r'), "-S", "vol.img", "-o", "out"}; },
         2, kUsage, "out", kNoOutputFolder},
        {"voxel_size_beyond_single_precision",
         [](RowSetup& s) { writeStandardInputs(s); return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "-x1e39"}; },
         2, kUsage, "out", kNoOutputFolder},
        {"unknown_long_option",
         [](RowSetup& s) { writeStandardInputs(s); return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "--frobnicate"}; },
         2, std::string(kUsage) + "\nError: Unknown option --frobnicate", "out", kNoOutputFolder},
        {"default_output_root_over_255_characters",
         [](RowSetup& s) { writeStandardInputs(s); return Arguments{"-R", "ref", "-S", std::string(249, 'v') + ".xyz"}; },
         1, "\nError: Default output root is longer than 255 characters; name one with -o", "out", kNoOutputFolder},

    };
}

}  // namespace badruns
