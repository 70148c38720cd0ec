#include "app/series_attributes_setup.h"

#include <cstdint>
#include <string>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "writing/derivation_description.h"

namespace slicegraft {

namespace {

constexpr const char* kSameGeometryMode = "same-geometry";
constexpr const char* kReslicedMode = "resliced";

// Series-wide pixel values are only worth finding where a reference file
// names them: a same-geometry file keeps its own, a resliced series those of
// its template (the first file), which this covers too.
bool holdsSeriesPixelRange(const ReferenceSeries& series)
{
    for (std::int32_t i = 0; i < series.count(); ++i) {
        DcmFileFormat* file = series.file(i);
        DcmDataset* dataset = file != nullptr ? file->getDataset() : nullptr;
        if (dataset != nullptr &&
            (dataset->tagExists(DCM_SmallestPixelValueInSeries) || dataset->tagExists(DCM_LargestPixelValueInSeries)))
            return true;
    }
    return false;
}

// Every word the run writes: from the first pass's extremes where they tell
// it exactly (kept values' extremes are their pixels, in the reading of the
// format they are given), else from a pass over the words themselves (a
// resampled view picks some voxels only, and a map whose words wrap is not in
// order).
OutputStatus findSeriesPixelRange(const WrittenPixels& pixels, PixelValueRange& range)
{
    if (pixels.fileVoxels && pixels.kept) {
        range = keptPixelRange(*pixels.kept);
        return OutputStatus::done();
    }
    if (pixels.fileVoxels) {
        if (const std::optional<PixelValueRange> extremes = extremeWordsRange(*pixels.map, pixels.range)) {
            range = *extremes;
            return OutputStatus::done();
        }
    }
    const VolumeStatus scanned = scanPixelWords(*pixels.words, range);
    return scanned ? OutputStatus::done() : sourceFailure(scanned.reason());
}

}  // namespace

OutputStatus setUpSeriesAttributes(const SeriesAttributeRequest& request, bool resliced, const ReferenceSeries& series,
                                   const WrittenPixels& pixels, SeriesAttributes& attributes)
{
    attributes.description = request.description;
    attributes.number = request.number;
    attributes.derived = request.derived;
    attributes.keptValues = pixels.kept;
    if (request.derived) {
        DerivationFacts facts;
        facts.sourcePath = request.sourcePath;
        facts.mode = resliced ? kReslicedMode : kSameGeometryMode;
        facts.resampled = request.resampled;
        facts.valueMapping = pixels.kept
            ? keptValuesPhrase(pixels.range, *pixels.kept)
            : linearMappingPhrase(pixels.range.minValue, pixels.range.maxValue, pixels.low, pixels.high);
        attributes.derivationDescription = derivationDescription(facts);
    }
    // Every run draws its own number, so that no two runs share a UID: the
    // toolkit's own UIDs tell runs apart by host, process and second only.
    std::uint64_t runNumber = 0;
    std::string reason;
    if (!drawRunNumber(runNumber, reason))
        return OutputStatus::failed(OutputFailure::NoRunNumber,
                                    request.uidRoot.empty()
                                        ? "No random number for the UIDs: " + reason
                                        : "No random number for the UIDs under --uid-root: " + reason);
    attributes.instanceUids =
        InstanceUids(request.uidRoot.empty() ? std::string(toolkitUidRoot()) : request.uidRoot, runNumber);
    if (holdsSeriesPixelRange(series)) {
        PixelValueRange range;
        const OutputStatus found = findSeriesPixelRange(pixels, range);
        if (!found.ok())
            return found;
        attributes.seriesPixels = range;
    }
    return OutputStatus::done();
}

}  // namespace slicegraft
