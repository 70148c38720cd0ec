#ifndef SLICEGRAFT_TESTS_BAD_RUNS_MEMORY_LIMIT_H
#define SLICEGRAFT_TESTS_BAD_RUNS_MEMORY_LIMIT_H

// Rows that run the program out of memory limit its address space (RLIMIT_AS),
// measured against what the program needs on this machine: its libraries
// alone take tens of megabytes, which a fixed limit would have to guess.

#include <cstddef>
#include <cstdint>

#include "tests/bad_runs/bad_run.h"

namespace slicegraft {

namespace badruns {

constexpr std::int64_t kMiB = 1024 * 1024;

// The smallest address space, to 64 KiB, in which the program converts the
// standard inputs (8 x 8 x 4, same geometry): its libraries, the data
// dictionary and a small series. Measured by running it, in a folder of the
// work folder that is removed again; 0, with a test failure, when even 256 MiB
// does not do.
std::size_t standardRunAddressSpace(RowSetup& setup);

// Limits the row's run to the address space of a standard run plus beyond
// bytes (less, when negative). Under AddressSanitizer, which reserves
// terabytes of address space as the program starts, the row is skipped.
void limitAddressSpace(RowSetup& setup, std::int64_t beyond);

}  // namespace badruns

}  // namespace slicegraft

#endif
