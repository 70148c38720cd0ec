#ifndef SLICEGRAFT_WRITING_SERIES_ATTRIBUTES_H
#define SLICEGRAFT_WRITING_SERIES_ATTRIBUTES_H

#include <cstdint>
#include <optional>
#include <string>

#include "dicom/instance_uids.h"
#include "pixels/intensity_map.h"
#include "pixels/kept_values.h"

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

// How an output series' Image Type differs from the reference's. Every rule
// about the output's Image Type lives in changedImageType.
struct ImageTypeChange {
    // DERIVED\SECONDARY in place of the reference's first two values.
    bool derived = false;
    // No MOSAIC among the values, wherever it stands (readers de-mosaic on
    // the value): each output file holds one image, however the reference
    // tiled its slices. Implied by derived.
    bool dropMosaic = false;
};

// The reference's Image Type values (backslash-separated, as the file holds
// them; possibly empty) changed as asked. A derived type keeps the
// reference's values from the third on. Values are compared without their
// padding spaces, and a changed type holds none.
std::string changedImageType(const std::string& referenceValues, ImageTypeChange change);

// True when one of the values is MOSAIC.
bool holdsMosaic(const std::string& referenceValues);

// What a derived series says of how it was made (Derivation Description).
struct DerivationFacts {
    std::string sourcePath;  // the volume as the command line named it
    const char* mode = "";   // "same-geometry" or "resliced"
    bool resampled = false;  // -r: resampled to the reference's size first
    // How the volume's values became the stored pixels: linearMappingPhrase
    // today; any other way of storing the values describes itself here, with
    // its largest error where it has one.
    std::string valueMapping;
};

// "values <min> to <max> mapped linearly onto <low> to <high>", or, for a
// volume whose finite values are all alike, "values all <min>, written as
// <low>". Numbers in the shortest of %g's forms.
std::string linearMappingPhrase(double sourceMin, double sourceMax, double low, double high);

// How --keep-values stored the values of a volume of that range:
// "values <min> to <max> stored as they are (rescale slope 1, intercept 0)";
// "values <min> to <max> mapped linearly onto <lowest> to <highest> with
// rescale slope <slope> and intercept <intercept>, largest error <error>";
// "values all <value>, stored as 0 with rescale intercept <intercept>" (and
// its largest error where it has one). The texts as written; a volume with
// NaN or infinite voxels adds "; NaN and -infinity stored as <min>,
// +infinity as <max>".
std::string keptValuesPhrase(const IntensityRange& range, const KeptValues& kept);

// One sentence: the program, the volume's file name (its path less the
// folders, each byte outside printable ASCII as '?'), the mode and the value
// mapping. Within a Short Text's 1024 characters for any file name the
// command line takes (at most 255 characters).
std::string derivationDescription(const DerivationFacts& facts);

}  // namespace slicegraft

#endif
