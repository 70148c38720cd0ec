#ifndef SLICEGRAFT_WRITING_PIXEL_MODULE_H
#define SLICEGRAFT_WRITING_PIXEL_MODULE_H

#include <cstdint>
#include <optional>
#include <string>

#include "pixels/intensity_map.h"
#include "pixels/kept_values.h"
#include "pixels/pixel_words.h"
#include "reference/reference_series.h"
#include "writing/writing_status.h"

class DcmItem;

namespace slicegraft {

// The pixel-format attributes of a reference file; an absent one reads as 0.
struct PixelFormat {
    std::uint16_t bitsAllocated = 0;
    std::uint16_t samplesPerPixel = 0;
    std::uint16_t rows = 0;
    std::uint16_t columns = 0;
    std::uint16_t bitsStored = 0;
    std::uint16_t pixelRepresentation = 0;
};

PixelFormat readPixelFormat(DcmItem* dataset);

// Output slices are single-sample 16-bit words.
bool isSupportedPixelFormat(const PixelFormat& format);
std::string unsupportedPixelFormatMessage(const PixelFormat& format);

// True when the dataset was read in a transfer syntax whose pixel data are
// encapsulated (compressed); such pixel data cannot be written as words.
bool hasEncapsulatedPixelData(DcmItem* dataset);
std::string encapsulatedPixelDataMessage(const std::string& referenceName);

// The output values (output_range.h) need 12 stored bits unsigned (13
// signed). When the reference stores fewer, the output describes its pixels
// as 16-bit unsigned.
void widenStoredBitsWhenNeeded(DcmItem* dataset, const PixelFormat& format);

// How every output file describes its pixels, decided once for the run
// before a slice is written: both writers put it into each file
// (applyPixelModule), and the preview reads each slice as it describes it.
struct PixelModule {
    // --keep-values: the pixels are the volume's values (applyKeptValues).
    std::optional<KeptValues> kept;
    // Every pixel the run writes, for the series' Smallest/Largest Pixel
    // Value in Series; unset when no reference file holds them.
    std::optional<PixelValueRange> seriesPixels;
};

// The run's pixel module: the kept values, and the range of every word
// written where a file of the series holds the series' pixel range: from the
// first pass's extremes where they tell it exactly (kept values' extremes are
// their pixels; fileVoxels: every word is one of the file's voxels, each
// once), else from a pass over words (a resampled view picks some voxels
// only, and a map whose words wrap is not in order). Fails as the volume's
// failure (SourceFailed) when that pass cannot read them.
OutputStatus decidePixelModule(const IntensityRange& range, const IntensityMap& map,
                               const std::optional<KeptValues>& kept, bool fileVoxels, SliceWords& words,
                               const ReferenceSeries& series, PixelModule& module);

// Puts the module into an output dataset whose pixel words are in place: the
// stored bits widened where the file's own do not hold the output values,
// then the kept values' format and rescale, then the image's and the
// series' pixel value attributes (describeWrittenPixels), which take their VR
// from that format. False, with the reason, when a value cannot be put.
bool applyPixelModule(DcmItem* dataset, const PixelModule& module, std::string& reason);

// Makes Smallest/Largest Image Pixel Value (0028,0106/0107) describe the
// pixel data that the dataset now holds, and Smallest/Largest Pixel Value in
// Series (0028,0108/0109) the series range, each only where the dataset holds
// it already: US values for unsigned pixels, SS for signed ones (Pixel
// Representation 1), as the dataset's pixel format now stands. The series
// attributes stay as they are when seriesRange is null or empty. False, with
// the reason, when a value cannot be put.
bool describeWrittenPixels(DcmItem* dataset, const PixelValueRange* seriesRange, std::string& reason);

}  // namespace slicegraft

#endif
