/*
 * Finds by bisection how little address space the program needs to convert a small series, and
 * limits a row's run relative to that figure. limitAddressSpace gets the figure from
 * standardRunAddressSpace, which runs the program again and again under trial limits. A failed
 * measurement comes back as 0 and leaves the row's limit unset.
 */
#include "tests/bad_runs/memory_limit.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/bad_runs/hostile_inputs.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/program_run.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace badruns {

namespace {

constexpr std::size_t kStep = 64 * 1024;
constexpr std::size_t kFloor = 16 * kMiB;     // far below what the libraries take
constexpr std::size_t kCeiling = 256 * kMiB;  // far above what a standard run takes

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace

std::size_t standardRunAddressSpace(RowSetup& setup)
{
    const std::string folder = setup.path("address_space_measure");
    fs::create_directories(folder);
    EXPECT_TRUE(fixtures::writeReferenceSeries(folder + "/ref", seriesOf(8, 8, 4)));
    EXPECT_TRUE(writeVolume(folder + "/vol", 8, 8, 4));
    const auto converts = [&](std::size_t limit) {
        // Each trial starts without the output of the one before, so its exit status depends on
        // the limit alone.
        fs::remove_all(folder + "/out");
        return runProgram({SLICEGRAFT_PROGRAM, "-R", "ref", "-S", "vol.img", "-o", "out"}, folder, {}, limit)
                   .exitStatus == 0;
    };
    std::size_t enough = 0;
    if (converts(kCeiling)) {
        // Converting fails at low and works at enough.
        std::size_t low = kFloor;
        enough = kCeiling;
        while (enough - low > kStep) {
            // Half the gap, rounded down to whole steps, keeps middle strictly between low and
            // enough: the first gap of 240 MiB is tried at 136 MiB, a gap of three steps at one
            // step above low. About twelve halvings bring the 3840 steps down to one.
            const std::size_t middle = low + (enough - low) / 2 / kStep * kStep;
            (converts(middle) ? enough : low) = middle;
        }
    } else {
        ADD_FAILURE() << "the program does not convert 8 x 8 x 4 in " << kCeiling / kMiB << " MiB of address space";
    }
    fs::remove_all(folder);
    return enough;
}

void limitAddressSpace(RowSetup& setup, std::int64_t beyond)
{
    // Tested before measuring, because the trial runs are themselves run under a limit.
    if (kUnderAddressSanitizer) {
        setup.skipReason = "AddressSanitizer reserves terabytes of address space: no address-space limit can work here";
        return;
    }
    const std::size_t standard = standardRunAddressSpace(setup);
    if (standard > 0)
        setup.addressSpaceLimit = static_cast<std::size_t>(static_cast<std::int64_t>(standard) + beyond);
}

}  // namespace badruns

}  // namespace slicegraft
