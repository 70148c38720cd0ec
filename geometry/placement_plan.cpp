/*
 * Decides from plain values how a run places its volume: first the rule, then the mode. For the
 * centred rules the mode depends on the size that will be written, which placementModeFor takes
 * from writtenDimsOf so that the two agree. No state is kept between calls.
 */
#include "geometry/placement_plan.h"

namespace slicegraft {

PlacementRule placementRuleFor(Placement placement, bool headerHasAffine)
{
    if (placement != Placement::Header)
        return PlacementRule::Centre;
    return headerHasAffine ? PlacementRule::Header : PlacementRule::CentreByPixdim;
}

bool writesNewSlices(PlacementMode mode)
{
    return mode == PlacementMode::Centred || mode == PlacementMode::OwnGrid;
}

bool resamplesToReference(const PlacementFacts& facts)
{
    return facts.rule != PlacementRule::Header && facts.resample && facts.reference.files > 0 &&
        facts.reference.rows > 0 && facts.reference.columns > 0;
}

void writtenDimsOf(const PlacementFacts& facts, std::int32_t (&dims)[3])
{
    // Volume axes run columns, rows, files.
    const bool resampled = resamplesToReference(facts);
    dims[0] = resampled ? facts.reference.columns : facts.volumeDims[0];
    dims[1] = resampled ? facts.reference.rows : facts.volumeDims[1];
    dims[2] = resampled ? facts.reference.files : facts.volumeDims[2];
}

PlacementMode placementModeFor(const PlacementFacts& facts)
{
    if (facts.rule == PlacementRule::Header) {
        if (facts.resample)
            return PlacementMode::WorldResampled;
        return facts.onReferenceGrid ? PlacementMode::SameGrid : PlacementMode::OwnGrid;
    }
    // An empty series matches nothing.
    std::int32_t dims[3];
    // When the volume is resampled to the reference, these sizes equal the reference's by
    // construction, so the mode comes out as SameGeometry whatever volumeDims holds.
    writtenDimsOf(facts, dims);
    const ReferenceSize& reference = facts.reference;
    const bool sameSize =
        reference.files > 0 && reference.columns == dims[0] && reference.rows == dims[1] && reference.files == dims[2];
    return sameSize ? PlacementMode::SameGeometry : PlacementMode::Centred;
}

}  // namespace slicegraft
