/*
 * Maps rows and table entries in place, right after the wrapped source fills them, and finds the
 * range such a map is built from. That search tries the element table first and scans the voxels
 * only when the table gives no answer.
 */
#include "pixels/intensity_map_view.h"

#include "pixels/intensity_scan.h"

namespace slicegraft {

VolumeStatus IntensityMapView::readRows(const RowSpan& rows, float* voxels, std::size_t capacity)
{
    const VolumeStatus status = source_.readRows(rows, voxels, capacity);
    if (status)
        map_.apply(voxels, static_cast<std::size_t>(rows.rowCount) * grid().dims[0]);
    return status;
}

void IntensityMapView::fillElementValues(float* values) const
{
    source_.fillElementValues(values);
    map_.apply(values, static_cast<std::size_t>(elementValueCount()));
}

VolumeStatus findIntensityRange(SliceSource& source, SliceBuffer& buffer, IntensityRange& range, bool wholeNumbers)
{
    // A table of elements gives the range from the elements' extremes, a
    // far lighter pass than converting and scanning every voxel.
    ElementRange elements;
    VolumeStatus found = findElementRange(source, buffer, elements);
    if (!found)
        return found;
    if (elements.found) {
        // No voxel can be NaN or infinite here, as every table entry between the extremes was
        // finite.
        range = IntensityRange{elements.minValue, elements.maxValue, false, wholeNumbers && elements.wholeNumbers};
        return found;
    }
    IntensityScan scan;
    // Must come before the scan, as pieces already added are not looked at again.
    if (wholeNumbers)
        scan.watchWholeNumbers();
    const VolumeStatus status = scanSource(source, buffer, scan);
    if (!status)
        return status;
    // Without a finite voxel the scan's extremes are still their initial zeros, not a range.
    if (!scan.foundFinite())
        return noFiniteVoxel();
    range = IntensityRange{scan.minValue, scan.maxValue, scan.foundNonFinite(), scan.allWholeNumbers()};
    return VolumeStatus();
}

}  // namespace slicegraft
