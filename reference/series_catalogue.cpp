/*
 * Lists the series found among the named files of a folder, one summary per Series Instance UID,
 * in the order in which the UIDs first appear. Each file is loaded, tested for membership, counted
 * into the tally of its series and released before the next one is loaded. Orientations are named
 * only after the last file, when it is known whether a series mixes them.
 */
#include "reference/series_catalogue.h"

#include <algorithm>
#include <map>
#include <optional>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "common/files.h"
#include "dicom/attribute_readers.h"
#include "geometry/image_plane.h"
#include "reference/candidate_loading.h"
#include "reference/image_plane_reading.h"
#include "reference/series_admission.h"

namespace slicegraft {

namespace {

// A series as its files are counted in.
struct SeriesTally {
    SeriesSummary summary;
    bool haveOrientation = false;
    ImagePlane orientation;  // the first file's with an orientation
    // Once set, this stays set, and it outranks the stored orientation when the name is chosen.
    bool mixed = false;
};

// Yields all values of a multi-valued attribute joined by backslashes, and an empty string when
// the attribute is absent.
std::string textOf(DcmItem* dataset, const DcmTagKey& tag)
{
    OFString text;
    dataset->findAndGetOFStringArray(tag, text, OFFalse);
    return std::string(text.c_str(), text.length());
}

void addEchoTime(DcmItem* dataset, std::vector<double>& echoTimes)
{
    double echoTime = 0.0;
    if (!readDecimals(dataset, DCM_EchoTime, &echoTime, 1))
        return;
    // The list stays sorted and free of duplicates: with 10 and 30 present, 20 goes between them,
    // while a second 30 is found and dropped. Equality is exact, so 30 and 30.001 are two echo
    // times.
    const auto at = std::lower_bound(echoTimes.begin(), echoTimes.end(), echoTime);
    if (at == echoTimes.end() || *at != echoTime)
        echoTimes.insert(at, echoTime);
}

void addOrientation(DcmItem* dataset, SeriesTally& tally)
{
    // A file without an orientation neither sets the series' orientation nor makes it mixed.
    const ImagePlane plane = readImagePlane(dataset);
    if (!plane.hasOrientation)
        return;
    if (!tally.haveOrientation) {
        tally.orientation = plane;
        tally.haveOrientation = true;
    } else if (!isSameOrientation(plane, tally.orientation)) {
        // Later files are compared with the first orientation rather than with their predecessor,
        // so small differences from file to file cannot add up unnoticed.
        tally.mixed = true;
    }
}

std::string orientationName(const SeriesTally& tally)
{
    if (tally.mixed)
        return "mixed";
    if (!tally.haveOrientation)
        return std::string();
    Vector3 normal;
    // An orientation that yields no slice normal gets an empty name, just like a series without
    // any orientation.
    return sliceNormalOf(tally.orientation, normal) ? slicePlaneName(normal) : std::string();
}

}  // namespace

std::vector<SeriesSummary> catalogueSeries(const std::string& folder, bool recursive,
                                           const std::vector<std::string>& list)
{
    // Serves callers that do not want the skipped files; the list is filled and then dropped.
    SkippedFiles ignored;
    return catalogueSeries(folder, recursive, list, ignored);
}

std::vector<SeriesSummary> catalogueSeries(const std::string& folder, bool recursive,
                                           const std::vector<std::string>& list, SkippedFiles& skipped)
{
    std::vector<SeriesTally> tallies;
    std::map<std::string, std::size_t> indexOfUid;
    for (const std::string& name : list) {
        const std::string path = joinPath(folder, name);
        SkipReason whyNot = SkipReason::DoesNotLoad;
        const std::optional<ReferenceFile> candidate = loadCandidate(path, whyNot);
        if (!candidate) {
            skipped.add(whyNot, path);
            continue;
        }
        const Membership membership = membershipOf(*candidate->file, recursive);
        if (membership == Membership::SeriesUidTooLong)
            skipped.add(SkipReason::SeriesUidTooLong, path);
        if (membership != Membership::Member)
            continue;
        DcmFileFormat* file = candidate->file.get();
        DcmDataset* dataset = file->getDataset();
        // Membership does not require a data set unless recursive is set, so null is caught here
        // before the reads below.
        if (dataset == nullptr)
            continue;
        const OFString uidText = seriesUidOf(*file);
        const std::string uid(uidText.c_str(), uidText.length());
        auto known = indexOfUid.find(uid);
        if (known == indexOfUid.end()) {
            // The size before the append is the slot that the new tally is about to take: the
            // third UID gets index 2. Indices are stored rather than pointers, because the vector
            // may move its elements as it grows.
            known = indexOfUid.emplace(uid, tallies.size()).first;
            tallies.emplace_back();
            SeriesSummary& summary = tallies.back().summary;
            summary.uid = uid;
            // These texts come from the first counted file of the series; differing values in
            // later files are not noticed.
            summary.modality = textOf(dataset, DCM_Modality);
            summary.seriesNumber = textOf(dataset, DCM_SeriesNumber);
            summary.description = textOf(dataset, DCM_SeriesDescription);
        }
        SeriesTally& tally = tallies[known->second];
        ++tally.summary.files;
        addEchoTime(dataset, tally.summary.echoTimes);
        addOrientation(dataset, tally);
    }

    std::vector<SeriesSummary> summaries;
    summaries.reserve(tallies.size());
    for (SeriesTally& tally : tallies) {
        // The name must be set before the summary is moved out in the next step.
        tally.summary.orientation = orientationName(tally);
        summaries.push_back(std::move(tally.summary));
    }
    return summaries;
}

}  // namespace slicegraft
