/*
 * Builds the checks a row can attach to its run: each factory captures what it expects and returns
 * a function that later takes the finished RunResult and gives back an empty string when
 * satisfied, or a text describing the first mismatch. The captures are copies, because the
 * arguments are often temporaries that are gone by the time the check runs. Some checks reload the
 * output files through the toolkit, others search the run's standard error. A check that only
 * loops over the outputs passes when there are none, so it does not prove that anything was
 * written.
 */
#include "tests/bad_runs/output_values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dctag.h>

#include "tests/support/dicom_values.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace badruns {

namespace {

// Allowed absolute difference for each coordinate on its own, not for the distance between two
// points.
constexpr double kPositionTolerance = 1e-6;

// The three numbers of a position text; false unless it holds three.
bool parsePosition(const std::string& text, Position& position)
{
    const char* next = text.c_str();
    // For "-120\-110\10", strtod stops at each backslash and end + 1 steps over it to the next
    // number. After the third number, end may stand on the terminating zero; next then points one
    // past it but is never read.
    for (int k = 0; k < 3; ++k) {
        char* end = nullptr;
        position[k] = std::strtod(next, &end);
        // When end has not moved, strtod found no number, as in an empty text or an empty
        // component.
        if (end == next || (k < 2 && *end != '\\'))
            return false;
        next = end + 1;
    }
    return true;
}

std::string describe(const Position& p)
{
    char text[128];
    std::snprintf(text, sizeof text, "(%.6f, %.6f, %.6f)", p[0], p[1], p[2]);
    return text;
}

}  // namespace

OutputCheck positionsAre(const std::vector<Position>& positions)
{
    return [positions](const RunResult& run) -> std::string {
        // Comparing the counts first keeps positions[i] within range below. Outputs and positions
        // are then paired by index, so the order of both matters.
        if (run.outputs.size() != positions.size())
            return std::to_string(run.outputs.size()) + " outputs for " + std::to_string(positions.size()) +
                " positions";
        for (std::size_t i = 0; i < positions.size(); ++i) {
            DcmFileFormat file;
            if (file.loadFile(run.outputs[i].c_str()).bad())
                return run.outputs[i] + " does not load";
            const std::string text = valueText(file.getDataset(), DCM_ImagePositionPatient);
            Position found{};
            if (!parsePosition(text, found))
                return run.outputs[i] + " has position [" + text + "]";
            for (int k = 0; k < 3; ++k)
                if (!(std::fabs(found[k] - positions[i][k]) <= kPositionTolerance))
                    return "slice " + std::to_string(i) + " lies at " + describe(found) + ", not at " +
                        describe(positions[i]);
        }
        return std::string();
    };
}

OutputCheck graftedInOrder(int sliceCount)
{
    std::vector<Position> positions;
    // Only the third coordinate moves, by 2 a slice from 10: slice 3 is expected at (-120, -110,
    // 16).
    for (int i = 0; i < sliceCount; ++i)
        positions.push_back({-120.0, -110.0, 10.0 + 2.0 * i});
    return positionsAre(positions);
}

OutputCheck sopClassInBothPlaces(const std::string& sopClass)
{
    return [sopClass](const RunResult& run) -> std::string {
        for (const std::string& output : run.outputs) {
            DcmFileFormat file;
            if (file.loadFile(output.c_str()).bad())
                return output + " does not load";
            const std::string inDataset = valueText(file.getDataset(), DCM_SOPClassUID);
            const std::string inMeta = valueText(file.getMetaInfo(), DCM_MediaStorageSOPClassUID);
            if (inDataset != sopClass || inMeta != sopClass)
                return output + " names class [" + inDataset + "] in its dataset and [" + inMeta +
                    "] in its meta header";
        }
        return std::string();
    };
}

OutputCheck reportsFilesFound(int count, const std::string& uid)
{
    // The newlines anchor the whole line: with a count of 4, "14 files found" does not match, nor
    // does a longer UID that begins with uid.
    const std::string line = "\n" + std::to_string(count) + " files found for series " + uid + "\n";
    return [line](const RunResult& run) -> std::string {
        if (run.standardError.find(line) == std::string::npos)
            return "no line" + line.substr(0, line.size() - 1) + " in:\n" + run.standardError;
        return std::string();
    };
}

OutputCheck everyOutputHas(const DcmTagKey& tag, const std::string& text)
{
    return [tag, text](const RunResult& run) -> std::string {
        for (const std::string& output : run.outputs) {
            const std::unique_ptr<DcmFileFormat> file = loadDicomFile(output);
            if (file == nullptr)
                return output + " does not load";
            const std::string found = valueText(file->getDataset(), tag, "<absent>");
            if (found != text)
                return output + " holds " + DcmTag(tag).getTagName() + " [" + found + "], not [" + text + "]";
        }
        return std::string();
    };
}

OutputCheck writtenAs(const std::string& syntaxUid)
{
    // Judges by the transfer syntax the meta header declares; the encoding of the pixel data
    // itself is not examined.
    return [syntaxUid](const RunResult& run) -> std::string {
        for (const std::string& output : run.outputs) {
            const std::unique_ptr<DcmFileFormat> file = loadDicomFile(output);
            if (file == nullptr)
                return output + " does not load";
            const std::string found = valueText(file->getMetaInfo(), DCM_TransferSyntaxUID, "<absent>");
            if (found != syntaxUid)
                return output + " is written as [" + found + "], not [" + syntaxUid + "]";
        }
        return std::string();
    };
}

OutputCheck reportsText(const std::string& text)
{
    return [text](const RunResult& run) -> std::string {
        if (run.standardError.find(text) == std::string::npos)
            return "no text [" + text + "] in:\n" + run.standardError;
        return std::string();
    };
}

OutputCheck slicesFromTheFirst()
{
    return [](const RunResult& run) -> std::string {
        for (std::size_t i = 0; i < run.outputs.size(); ++i) {
            char index[32];
            // Pads to at least three digits: index 7 gives "007_" and 1000 gives "1000_". The
            // underscore ends the number, so a longer one cannot match.
            std::snprintf(index, sizeof index, "%03zu_", i);
            const std::string name = fs::path(run.outputs[i]).filename().string();
            if (name.rfind(index, 0) != 0)
                return "output " + std::to_string(i) + " is " + name;
        }
        return std::string();
    };
}

OutputCheck pixelWordsAre(const std::vector<std::uint16_t>& words)
{
    return [words](const RunResult& run) -> std::string {
        // Gathers the distinct words of all outputs together, in ascending order. The expected
        // words must therefore be ascending and without duplicates, as in {0, 683, 1365, 2048};
        // where a word lies and how often it occurs are not checked.
        std::set<std::uint16_t> found;
        for (const std::string& output : run.outputs) {
            const std::unique_ptr<DcmFileFormat> file = loadDicomFile(output);
            const Uint16* pixels = nullptr;
            unsigned long count = 0;
            if (file == nullptr || file->getDataset()->findAndGetUint16Array(DCM_PixelData, pixels, &count).bad())
                return output + " has no pixel words";
            // Copies the words out while file is alive: pixels points into its dataset, which is
            // freed at the end of each iteration.
            found.insert(pixels, pixels + count);
        }
        if (std::vector<std::uint16_t>(found.begin(), found.end()) == words)
            return std::string();
        std::string text = "the pixel words are";
        for (const std::uint16_t word : found)
            text += " " + std::to_string(word);
        return text;
    };
}

OutputCheck allOf(const std::vector<OutputCheck>& checks)
{
    return [checks](const RunResult& run) -> std::string {
        // Runs the checks in the order given and stops at the first complaint, so a later check
        // may rely on what an earlier one established. An empty list passes.
        for (const OutputCheck& check : checks) {
            const std::string wrong = check(run);
            if (!wrong.empty())
                return wrong;
        }
        return std::string();
    };
}

}  // namespace badruns

}  // namespace slicegraft
