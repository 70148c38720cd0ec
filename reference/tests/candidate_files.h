#ifndef SLICEGRAFT_REFERENCE_TESTS_CANDIDATE_FILES_H
#define SLICEGRAFT_REFERENCE_TESTS_CANDIDATE_FILES_H

#include <optional>
#include <string>

namespace slicegraft {

// Files that a reference folder may hold, written for the listing and loader
// tests.

// Two series of the same study.
extern const char* const kSeriesA;
extern const char* const kSeriesB;

enum class CandidateKind {
    Dicom,         // a complete DICOM Part 10 file from the fixture generator
    Text,          // plain text, no marker
    NoPreamble,    // a DICOM dataset stored without preamble and marker
    BrokenMarked,  // carries the marker but does not parse
    Directory,     // a DICOMDIR: its meta header names Media Storage Directory Storage
    NoPixelData,   // a complete DICOM file of the series without Pixel Data
};

struct CandidateFile {
    std::string name;
    CandidateKind kind = CandidateKind::Dicom;
    std::string seriesUid = kSeriesA;  // empty: the file has none
    std::optional<double> echoTime;
    std::optional<double> sliceLocation;
};

bool writeCandidate(const std::string& path, const CandidateFile& file);

}  // namespace slicegraft

#endif
