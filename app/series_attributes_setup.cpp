/*
 * Settles how a run's voxels become output values and fills in the attributes its series carries.
 * The map comes first: valueMapOf builds it from the range, and setUpSeriesAttributes then words
 * the derivation from that same ValueMap, so the text and the mapping agree. The run number is
 * drawn last, and it is the one step here that reports a failure.
 */
#include "app/series_attributes_setup.h"

#include <cstdint>
#include <string>

#include "pixels/intensity_map.h"
#include "writing/series_attributes.h"

namespace slicegraft {

namespace {

constexpr const char* kSameGeometryMode = "same-geometry";
constexpr const char* kReslicedMode = "resliced";

}  // namespace

ValueMap valueMapOf(const IntensityRange& range, bool keepValues)
{
    ValueMap values;
    values.range = range;
    if (keepValues)
        values.kept = keptValuesFor(range);
    // The test is on kept, not on keepValues, so the map goes with what keptValuesFor stored; with
    // nothing kept, the map is made for kOutputLow to kOutputHigh.
    values.map = values.kept ? keptValuesMap(*values.kept) : IntensityMap::forRange(range, kOutputLow, kOutputHigh);
    return values;
}

OutputStatus setUpSeriesAttributes(const SeriesAttributeRequest& request, bool resliced, const ValueMap& values,
                                   SeriesAttributes& attributes)
{
    attributes.description = request.description;
    attributes.number = request.number;
    attributes.derived = request.derived;
    // For a series not marked as derived, derivationDescription stays as the caller passed it in.
    if (request.derived) {
        DerivationFacts facts;
        facts.sourcePath = request.sourcePath;
        facts.mode = resliced ? kReslicedMode : kSameGeometryMode;
        facts.resampled = request.resampled;
        facts.valueMapping = values.kept
            ? keptValuesPhrase(values.range, *values.kept)
            : linearMappingPhrase(values.range.minValue, values.range.maxValue, kOutputLow, kOutputHigh);
        attributes.derivationDescription = derivationDescription(facts);
    }
    // Every run draws its own number, so that no two runs share a UID: the
    // toolkit's own UIDs tell runs apart by host, process and second only.
    std::uint64_t runNumber = 0;
    std::string reason;
    // On failure the fields above are already set but instanceUids is untouched, so attributes is
    // usable only after a status of done.
    if (!drawRunNumber(runNumber, reason))
        return OutputStatus::failed(OutputFailure::NoRunNumber,
                                    request.uidRoot.empty()
                                        ? "No random number for the UIDs: " + reason
                                        : "No random number for the UIDs under --uid-root: " + reason);
    attributes.instanceUids =
        InstanceUids(request.uidRoot.empty() ? std::string(toolkitUidRoot()) : request.uidRoot, runNumber);
    return OutputStatus::done();
}

}  // namespace slicegraft
