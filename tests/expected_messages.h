#ifndef SLICEGRAFT_TESTS_EXPECTED_MESSAGES_H
#define SLICEGRAFT_TESTS_EXPECTED_MESSAGES_H

// The program's fixed lines on standard error, as the tests expect them.

#include <string>
#include <vector>

namespace slicegraft {

// The usage text of a program invoked as slicegraft.
inline const char* const kUsage =
    "\nCombining a real array from Analyze raw file with a DICOM header."
    "\nUsage:\tslicegraft [options] -R <reference DICOM_folder> -S <source_volume_file>\n"
    "options:\n"
    "\t-g\t\t generate new Series Instance UID\n"
    "\t-o <out_root>\t destination DICOM directory\n"
    "\t-u <SerInstUID>\t input Series Instance UID (otherwise, first found series in folder is used)\n"
    "\t-[xyz]<float>\t new volume voxel resolution in mm (default is 1,1,1)\n"
    "\t-r\t\t rescale to fit reference volume dimensions (by default, dimensions are preserved, volume centers are matched)\n"
    "long options:\n"
    "\t--placement header|centre\t place the volume by its own header (NIfTI default) or centred on the reference (Analyze default)\n"
    "\t--volume N\t write volume N (from 1) of a source that holds several, such as a 4-D NIfTI file; the first by default\n"
    "\t--recursive\t read the reference folder's subfolders too (names in byte order, depth first; linked folders not followed)\n"
    "\t--list-series\t list the reference folder's series on standard output, one tab-separated line each, and end (no -S needed)\n"
    "\t--series-description TEXT\t Series Description of the new series (at most 64 characters)\n"
    "\t--series-number N\t Series Number of the new series\n"
    "\t--derived\t mark the new series as derived: Image Type DERIVED\\SECONDARY, Derivation Description, Source Image Sequence\n"
    "\t--uid-root ROOT\t make the new Series and SOP Instance UIDs under ROOT (at most 32 characters)\n"
    "\t--keep-values\t store the volume's own values (with a Rescale Slope and Intercept) instead of mapping them onto 0..2048\n"

    "\t--preview FILE.png\t after a complete run, write a PNG of the first, middle and last output slice over the reference slice at its position\n"
    "\t--segmentation\t write the volume's whole-number labels as one DICOM Segmentation object instead of an image series\n"
    "\t--segment-labels FILE\t with --segmentation: the label table, one tab-separated line per label (value, label, R,G,B, algorithm, name)\n"
    "\t--content-label TEXT\t with --segmentation: its Content Label (at most 16 capitals, digits, spaces, _)\n"
    "\t--content-creator NAME\t with --segmentation: its Content Creator's Name (default slicegraft)\n";

inline const char* const kSourceError = "\nError: Error reading source volume";
inline const char* const kFolderError = "\nError: No files found in specified DICOM folder";
// The message itself begins with "Error: ", so the line carries the word twice.
inline const char* const kGeometryError =
    "\nError: Error: some position/orientation information is missing and volume dimensions don't match, cannot continue";

// The line before the position/orientation error when the folder yields no
// reference file (flat listing, no -u).
inline std::string noReferenceFileLine(const std::string& folder)
{
    return "\nError: No reference file in " + folder +
        " (bare data sets without the DICOM Part 10 preamble are not read; --recursive reads subfolders)";
}

// The reasons for which reference files (and, with --recursive, subfolders)
// are skipped, as their lines give them.
inline const char* const kSkippedNotPart10 = "not DICOM Part 10 (no DICM after a 128-byte preamble)";
inline const char* const kSkippedCannotOpen = "that could not be opened for reading";
inline const char* const kSkippedPathTooLong = "with a path longer than the system allows (PATH_MAX)";
inline const char* const kSkippedNotRegular = "no longer a regular file when opened";
inline const char* const kSkippedTooDeep = "with sequences nested more than 500 levels deep";
inline const char* const kSkippedDoesNotLoad =
    "that the toolkit does not load (cut short, a damaged stream, a sequence without its end)";
inline const char* const kSkippedOtherEchoTime = "of the series with another echo time than its first file";

// "1 file", "2 folders".
inline std::string countOf(int count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The headline of the report of skipped files: "<N> file(s) skipped:", with
// ", <M> folder(s) not read" when subfolders were not read.
inline std::string skippedHeadline(int files, int folders = 0)
{
    std::string line = files > 0 ? countOf(files, "file") + " skipped" : std::string();
    if (folders > 0)
        line += (line.empty() ? "" : ", ") + countOf(folders, "folder") + " not read";
    return "\n" + line + ":";
}

// The line of one reason: its count, the noun, the reason, the first three
// paths and how many more.
inline std::string skippedReason(int count, const std::string& noun, const std::string& reason,
                                 const std::vector<std::string>& firstPaths)
{
    std::string line = "\n  " + countOf(count, noun) + " " + reason;
    for (std::size_t i = 0; i < firstPaths.size(); ++i)
        line += (i == 0 ? ": " : ", ") + firstPaths[i];
    if (count > static_cast<int>(firstPaths.size()))
        line += " and " + std::to_string(count - static_cast<int>(firstPaths.size())) + " more";
    return line;
}

// The whole report when every skipped file has one reason.
inline std::string skippedFilesReport(const std::string& reason, const std::vector<std::string>& paths)
{
    const int count = static_cast<int>(paths.size());
    return skippedHeadline(count) + skippedReason(count, "file", reason, paths);
}

}  // namespace slicegraft

#endif
