#include "app/series_attributes_setup.h"

#include <cstdint>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "output/derivation_description.h"

namespace {

constexpr const char* kSameGeometryMode = "same-geometry";
constexpr const char* kReslicedMode = "resliced";

// Series-wide pixel values are only worth a pass over the volume where a
// reference file names them: a same-geometry file keeps its own, a resliced
// series those of its template (the first file), which this covers too.
bool holdsSeriesPixelRange(const ReferenceSeries& series)
{
    for (std::int32_t i = 0; i < series.count; ++i) {
        DcmFileFormat* file = series.items[i];
        DcmDataset* dataset = file != nullptr ? file->getDataset() : nullptr;
        if (dataset != nullptr && (dataset->tagExists(DCM_SmallestPixelValueInSeries) ||
                                   dataset->tagExists(DCM_LargestPixelValueInSeries)))
            return true;
    }
    return false;
}

std::string valueMapping(const IntensityMapping& mapping)
{
    return linearMappingPhrase(mapping.source.minValue, mapping.source.maxValue, mapping.low, mapping.high);
}

}  // namespace

bool setUpSeriesAttributes(const ConversionSettings& settings, bool resliced, const ReferenceSeries& series,
                           const FloatVolume& volume, const IntensityMapping& mapping,
                           SeriesAttributes& attributes, std::string& error)
{
    attributes.description = settings.seriesDescription;
    attributes.number = settings.seriesNumber;
    attributes.derived = settings.derived;
    if (settings.derived) {
        DerivationFacts facts;
        facts.sourcePath = settings.sourcePath;
        facts.mode = resliced ? kReslicedMode : kSameGeometryMode;
        facts.resampled = settings.rescale;
        facts.valueMapping = valueMapping(mapping);
        attributes.derivationDescription = derivationDescription(facts);
    }
    if (holdsSeriesPixelRange(series))
        attributes.seriesPixels = volumePixelRange(volume);
    if (!settings.uidRoot.empty()) {
        std::uint64_t runNumber = 0;
        std::string reason;
        if (!drawRunNumber(runNumber, reason)) {
            error = "No random number for the UIDs under --uid-root: " + reason;
            return false;
        }
        attributes.instanceUids = InstanceUids(settings.uidRoot, runNumber);
    }
    return true;
}
