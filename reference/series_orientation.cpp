/*
 * Compares orientations cosine by cosine and finds the first file of a series that departs from a
 * given one.
 */
#include "reference/series_orientation.h"

#include <cmath>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom/attribute_readers.h"

namespace slicegraft {

bool isSameOrientation(const double a[kOrientationValues], const double b[kOrientationValues])
{
    // The negated <= makes a NaN difference count as unlike; a plain > would let it pass.
    for (int k = 0; k < kOrientationValues; ++k)
        if (!(std::fabs(a[k] - b[k]) <= kOrientationTolerance))
            return false;
    return true;
}

std::int32_t findOtherOrientation(const ReferenceSeries& series, const double orientation[kOrientationValues])
{
    for (std::int32_t i = 0; i < series.count(); ++i) {
        DcmFileFormat* file = series.file(i);
        double cosines[kOrientationValues];
        if (file == nullptr ||
            !readDecimals(file->getDataset(), DCM_ImageOrientationPatient, cosines, kOrientationValues))
            continue;
        if (!isSameOrientation(cosines, orientation))
            return i;
    }
    // Also the result for an empty series or one without a readable orientation, so -1 does not
    // prove agreement.
    return -1;
}

}  // namespace slicegraft
