/*
 * Walks the list once, in order, and moves the files of one series and one echo time into the
 * caller's ReferenceSeries. Each name goes through loading, membership, series UID and echo time
 * in that sequence, and the first check it fails ends its turn. The first file added fixes the
 * echo time, so the order of the list affects which files are taken. The summary's status is set
 * to failed only when the series is still empty at the end.
 */
#include "reference/series_loader.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "common/console_messages.h"
#include "common/files.h"
#include "dicom/attribute_readers.h"
#include "reference/candidate_loading.h"
#include "reference/series_admission.h"

namespace slicegraft {

namespace {

double echoTimeOf(DcmFileFormat& file)
{
    return readDecimal(file.getDataset(), DCM_EchoTime);
}

// Byte for byte and in full: no trimming, case-sensitive.
bool isSameUid(const std::string& wanted, const OFString& uid)
{
    // The explicit length makes 1.2.3 and 1.2.30 differ, and two empty UIDs match.
    return wanted.compare(0, std::string::npos, uid.c_str(), uid.length()) == 0;
}

// The line for a folder that yields no file of the series; the
// position/orientation error follows it.
std::string noSeriesFileMessage(const SeriesRequest& request)
{
    // Each optional piece brings its own leading space or separator, so an empty one leaves no gap
    // in the sentence.
    const std::string series = request.seriesUid.empty() ? std::string() : " of series " + request.seriesUid;
    const char* where = request.recursive ? " or its subfolders" : "";
    const char* subfolders = request.recursive ? "" : "; --recursive reads subfolders";
    return formatMessage(
        "No reference file%s in %s%s (bare data sets without the DICOM Part 10 preamble are not read%s)",
        series.c_str(), request.folder.c_str(), where, subfolders);
}

}  // namespace

SeriesLoadSummary loadReferenceSeries(const SeriesRequest& request, const std::vector<std::string>& list,
                                      ReferenceSeries& series, const LoadProgress& progress)
{
    SeriesLoadSummary summary;
    summary.seriesUid = request.seriesUid;
    // Holds a file's value only once the count has reached 1 below, so series has to come in
    // empty.
    double referenceEchoTime = 0.0;
    std::int32_t fileNumber = 0;
    // A set, so thirty files from two other series count as 2; files without a UID together add
    // one more, the empty string.
    std::set<std::string> otherSeries;
    for (const std::string& name : list) {
        ++fileNumber;
        if (progress)
            progress(fileNumber, static_cast<std::int32_t>(list.size()));

        const std::string path = joinPath(request.folder, name);
        SkipReason whyNot = SkipReason::DoesNotLoad;
        std::optional<ReferenceFile> candidate = loadCandidate(path, whyNot);
        if (!candidate) {
            summary.skipped.add(whyNot, path);
            continue;
        }
        const Membership membership = membershipOf(*candidate->file, request.recursive);
        // Only the overlong UID is recorded; a file left out by design passes this test and is
        // dropped silently by the next.
        if (membership == Membership::SeriesUidTooLong)
            summary.skipped.add(SkipReason::SeriesUidTooLong, path);
        if (membership != Membership::Member)
            continue;
        DcmFileFormat& file = *candidate->file;
        const OFString uid = seriesUidOf(file);

        // The first accepted file decides the series when none was given, and
        // the echo time always; every later file must match both.
        if (series.empty() && summary.seriesUid.empty()) {
            // The choice stands even if add fails below: later files must then match this UID
            // although the series is still empty. If this file has no UID, the text stays empty,
            // and once the file is added only others without one match.
            summary.seriesUid.assign(uid.c_str(), uid.length());
        } else {
            if (!isSameUid(summary.seriesUid, uid)) {
                otherSeries.insert(std::string(uid.c_str(), uid.length()));
                continue;
            }
            // With a requested UID the first matching file also gets here; the empty() test keeps
            // it from being compared with the initial 0.0. The comparison is exact, so 30.0 and
            // 30.1 are different echo times.
            if (!series.empty() && echoTimeOf(file) != referenceEchoTime) {
                summary.skipped.add(SkipReason::OtherEchoTime, path);
                continue;
            }
        }

        if (!series.add(std::move(*candidate))) {
            summary.skipped.add(SkipReason::OutOfMemory, path);
            continue;
        }
        // Read back from the series because candidate, and with it the reference file, may have
        // been moved from by now.
        if (series.count() == 1)
            referenceEchoTime = echoTimeOf(*series.file(0));
    }

    summary.otherSeries = static_cast<std::int32_t>(otherSeries.size());
    // Built from request, so the message names a series only when one was asked for.
    if (series.empty())
        summary.status = ReferenceStatus::failed(ReferenceProblem::NoSeriesFile, noSeriesFileMessage(request));
    return summary;
}

}  // namespace slicegraft
