#ifndef SLICEGRAFT_TESTS_BAD_RUNS_HOSTILE_INPUTS_H
#define SLICEGRAFT_TESTS_BAD_RUNS_HOSTILE_INPUTS_H

#include <cstdint>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctagkey.h>

#include "tests/fixtures/fixture_series.h"

namespace slicegraft {

// A good Analyze pair base.hdr/base.img of nx*ny*nz int16 voxels (a ramp).
bool writeVolume(const std::string& base, int nx, int ny, int nz, std::int16_t datatype = 4);

// A header announcing nx*ny*nz int16 voxels beside an image of imageBytes bytes.
bool writeLyingVolume(const std::string& base, int nx, int ny, int nz, std::size_t imageBytes);

// A pair base.hdr/base.img of nx*ny*nz zero voxels of the datatype whose image
// takes no disk space: a sparse file of the announced length.
bool writeZeroVolume(const std::string& base, int nx, int ny, int nz, std::int16_t datatype);

// A pair of nx*ny*nz voxels of the datatype holding values, repeated.
bool writeVolumeOf(const std::string& base, int nx, int ny, int nz, std::int16_t datatype,
                   const std::vector<double>& values);

// Replaces the file at path by a FIFO.
bool replaceByFifo(const std::string& path);

// Keeps only the first keptBytes of the file.
bool cutFile(const std::string& path, std::uintmax_t keptBytes);

// Makes a chain of depth folders, each named by kDeepFolderName, inside the
// folder at base, and moves each of files into the deepest one under the name
// of the same index in names. Built one folder at a time from the one above
// (openat), so the chain may go past the system's limit on a path. The chain
// relative to base; empty on failure.
constexpr std::size_t kDeepFolderNameLength = 200;
std::string moveIntoDeepFolder(const std::string& base, int depth, const std::vector<std::string>& files,
                               const std::vector<std::string>& names);

// Overwrites the four bytes at offset from the end of the first Item tag after
// the Basic Offset Table in a file's encapsulated Pixel Data (the first
// fragment's item header: 0 its tag, 4 its length) with value, as a broken
// copy or a faulty writer leaves a compressed stream.
bool damageFirstFragment(const std::string& path, std::size_t offset, std::uint32_t value);

// Sets a reference file's Rows and Columns and leaves its pixel data as they are.
bool setRowsAndColumns(const std::string& path, std::uint16_t rows, std::uint16_t columns);

// Sets one text attribute of a reference file (an empty text: a value of
// length 0) and leaves the rest as it is.
bool setAttributeText(const std::string& path, const DcmTagKey& tag, const std::string& text);

// An empty DICOMDIR (Media Storage Directory Storage) at path, as the toolkit
// writes a new one.
bool writeDirectoryFile(const std::string& path);

// A reference series of sliceCount files of rows x columns, 16 bits stored in 12.
fixtures::SeriesOptions seriesOf(int rows, int columns, int sliceCount);

}  // namespace slicegraft

#endif
