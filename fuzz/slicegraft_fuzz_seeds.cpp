// slicegraft_fuzz_seeds: writes the seed corpus of every fuzz target into
// <folder>/<target>/, one file per seed input.

#include <cstdio>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/seed_inputs.h"

using namespace slicegraft;  // the entry point of the seed writer

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: slicegraft_fuzz_seeds <folder>\n");
        return 2;
    }
    silenceToolkitLog();
    for (const FuzzTarget& target : kFuzzTargets) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / target.name;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::vector<SeedInput> seeds = seedInputs(target.name);
        if (error || seeds.empty()) {
            std::fprintf(stderr, "slicegraft_fuzz_seeds: no seeds for %s\n", target.name);
            return 1;
        }
        for (const SeedInput& seed : seeds)
            if (!writeWholeFile((folder / seed.name).string(), seed.bytes.data(), seed.bytes.size())) {
                std::fprintf(stderr, "slicegraft_fuzz_seeds: cannot write %s\n", seed.name.c_str());
                return 1;
            }
    }
    return 0;
}
