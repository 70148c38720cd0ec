#ifndef SLICEGRAFT_WRITING_SERIES_ATTRIBUTES_H
#define SLICEGRAFT_WRITING_SERIES_ATTRIBUTES_H

#include <cstdint>
#include <optional>
#include <string>

#include "dicom/instance_uids.h"

class DcmItem;

namespace slicegraft {

// The reference instance that an output file is made from: the one it was
// grafted into (same-geometry mode) or the template (resliced mode).
struct SourceInstance {
    std::string sopClassUid;
    std::string sopInstanceUid;
};

// The dataset's SOP Class and SOP Instance UIDs (empty where it has none).
SourceInstance sourceInstanceOf(DcmItem* dataset);

// What a run writes into every output file beside its pixels, their pixel
// module (PixelModule) and geometry. The default writes nothing: every
// attribute stays as the reference has it, and the UIDs are those of
// InstanceUids().
struct SeriesAttributes {
    std::optional<std::string> description;  // Series Description
    std::optional<std::int32_t> number;      // Series Number
    // Image Type DERIVED\SECONDARY..., derivationDescription, and a Source
    // Image Sequence that names the file's source instance.
    bool derived = false;
    std::string derivationDescription;
    InstanceUids instanceUids;
};

// Puts the attributes into an output dataset whose pixel data and pixel
// module are final, before its identifiers are replaced; a derived series
// names source, the reference instance the file was made from. False, with
// the reason, when one cannot be put.
bool applySeriesAttributes(DcmItem* dataset, const SeriesAttributes& attributes, const SourceInstance& source,
                           std::string& reason);

}  // namespace slicegraft

#endif
