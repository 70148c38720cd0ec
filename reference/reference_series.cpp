#include "reference/reference_series.h"

#include <dcmtk/dcmdata/dcfilefo.h>

void releaseReferenceSeries(ReferenceSeries& series)
{
    for (std::int32_t i = 0; i < series.count; ++i) {
        delete series.items[i];
        series.items[i] = nullptr;
    }
}
