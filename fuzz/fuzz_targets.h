#ifndef SLICEGRAFT_FUZZ_FUZZ_TARGETS_H
#define SLICEGRAFT_FUZZ_FUZZ_TARGETS_H

#include <cstddef>
#include <cstdint>

namespace slicegraft {

// The fuzz targets' entry functions. Each takes one input of any length and
// returns 0, as libFuzzer's entry does. A broken rule of the program ends the
// process with a message (see requireThat), so that the fuzzer records the
// input and the test that replays kept inputs fails.

// The input is an Analyze pair: its first 348 bytes are the header file, the
// rest the image file. Both readers, the rescale, the diagnostic copy and the
// resample run on it.
int fuzzAnalyzePair(const std::uint8_t* data, std::size_t size);

// The input is an argument vector, argument 0 included, each argument ended
// by a zero byte (the last one by the input's end).
int fuzzCommandLine(const std::uint8_t* data, std::size_t size);

// The input is a list of attribute texts, each ended by a zero byte: the
// decimal prefix reader, the decimal attribute readers and the slice-location
// ordering run on them.
int fuzzDecimalReaders(const std::uint8_t* data, std::size_t size);

// The input is one reference DICOM file: the folder listing, the series
// loader, the ordering, the geometry mapping and both slice writers run over a
// folder that holds it.
int fuzzSeriesWriters(const std::uint8_t* data, std::size_t size);

// The input's first byte chooses how the rest becomes a file (even: as it
// is; odd: gzip-compressed by the target); the NIfTI reader opens it and, when
// it accepts it, reads every slice.
int fuzzNiftiReader(const std::uint8_t* data, std::size_t size);

// The input is one file: the nesting pre-scan walks it, and the toolkit's
// parser loads it when the scan lets it through; both with and without the
// toolkit's conversion of UN elements to their dictionary's VR.
int fuzzNestingScan(const std::uint8_t* data, std::size_t size);

// Every target by the name of its corpus folder, its fuzzer (fuzz_<name>) and
// its folder of kept inputs.
struct FuzzTarget {
    const char* name;
    int (*entry)(const std::uint8_t* data, std::size_t size);
};
inline constexpr FuzzTarget kFuzzTargets[] = {
    {"analyze_pair", fuzzAnalyzePair},     {"command_line", fuzzCommandLine}, {"decimal_readers", fuzzDecimalReaders},
    {"series_writers", fuzzSeriesWriters}, {"nifti_reader", fuzzNiftiReader}, {"nesting_scan", fuzzNestingScan},
};

}  // namespace slicegraft

#endif
