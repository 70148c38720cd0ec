#include "reference/series_loader.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "common/console_messages.h"
#include "common/path_join.h"
#include "reference/attribute_readers.h"
#include "reference/candidate_loading.h"
#include "reference/series_membership.h"

namespace {

double echoTimeOf(DcmFileFormat& file)
{
    return readDecimal(file.getDataset(), DCM_EchoTime);
}

// Byte for byte and in full: no trimming, case-sensitive.
bool isSameUid(const std::string& wanted, const OFString& uid)
{
    return wanted.compare(0, std::string::npos, uid.c_str(), uid.length()) == 0;
}

}  // namespace

SeriesLoadSummary loadReferenceSeries(ConversionSettings& settings, FileNameList& list, ReferenceSeries& series)
{
    printRaw("\nReading DICOM dir...\n");

    double referenceEchoTime = 0.0;
    int fileNumber = 0;
    std::set<std::string> otherSeries;
    for (const char* name = list.first(); name != nullptr; name = list.next()) {
        ++fileNumber;
        printProgress("Reading", fileNumber, list.count);

        std::unique_ptr<DcmFileFormat> file =
            loadCandidate(joinPath(settings.referenceFolder, name));
        if (!file || !canBeSeriesMember(*file, settings))
            continue;

        const OFString uid = seriesUidOf(*file);

        // The first accepted file decides the series when none was given, and
        // the echo time always; every later file must match both.
        if (series.count == 0 && settings.seriesUid.empty()) {
            settings.seriesUid.assign(uid.c_str(), uid.length());
        } else {
            if (!isSameUid(settings.seriesUid, uid)) {
                otherSeries.insert(std::string(uid.c_str(), uid.length()));
                continue;
            }
            if (series.count > 0 && echoTimeOf(*file) != referenceEchoTime)
                continue;
        }

        if (series.insert(series.count, file.get()) < 0)
            continue;
        DcmFileFormat* accepted = file.release();
        if (series.count == 1)
            referenceEchoTime = echoTimeOf(*accepted);
    }

    SeriesLoadSummary summary;
    summary.otherSeries = static_cast<std::int32_t>(otherSeries.size());
    return summary;
}
