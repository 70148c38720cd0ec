// Every kept input that once crashed or hung a fuzz target, and every seed
// input, goes through the target's entry function again. A broken rule aborts
// the test program, as it aborts the fuzzer.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/seed_inputs.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<std::uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// With the error_code form a missing folder gives no entries instead of an exception, so a target
// may have no kept inputs. Directory order is unspecified; sorting makes each replay run in the
// same order.
std::vector<fs::path> keptInputs(const char* target)
{
    std::vector<fs::path> inputs;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(SLICEGRAFT_FUZZ_REGRESSIONS) / target, error))
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// Each test below runs once for every entry of kFuzzTargets, with the target as its parameter.
class FuzzReplay : public testing::TestWithParam<FuzzTarget> {
protected:
    static void SetUpTestSuite() { silenceToolkitLog(); }
};

TEST_P(FuzzReplay, KeptInputsEndCleanly)
{
    for (const fs::path& input : keptInputs(GetParam().name)) {
        SCOPED_TRACE(input.string());
        const std::vector<std::uint8_t> bytes = fileBytes(input);
        EXPECT_EQ(GetParam().entry(bytes.data(), bytes.size()), 0);
    }
}

TEST_P(FuzzReplay, SeedInputsEndCleanly)
{
    const std::vector<SeedInput> seeds = seedInputs(GetParam().name);
    // Unlike kept inputs, seeds are required: without this check a target with none would pass by
    // looping over nothing.
    EXPECT_FALSE(seeds.empty());
    for (const SeedInput& seed : seeds) {
        SCOPED_TRACE(seed.name);
        EXPECT_EQ(GetParam().entry(seed.bytes.data(), seed.bytes.size()), 0);
    }
}

TEST_P(FuzzReplay, EmptyAndOneByteInputsEndCleanly)
{
    // The first call passes a valid pointer with length 0. The loop then gives each value alone: a
    // zero byte, the backslash that separates DICOM values, a minus sign without digits, and a
    // byte with all bits set.
    const std::uint8_t bytes[] = {0, '\\', '-', 0xFF};
    EXPECT_EQ(GetParam().entry(bytes, 0), 0);
    for (const std::uint8_t& byte : bytes)
        EXPECT_EQ(GetParam().entry(&byte, 1), 0);
}

// The target's name becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(kFuzzTargets),
                         [](const testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace slicegraft
