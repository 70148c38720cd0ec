/*
 * Fills a placement grid from the headers of an ordered series and stops at the first value that
 * it cannot read. Size, spacing and orientation come from one file in the middle; the series is
 * then checked against that orientation before the positions are collected in series order. Each
 * failure puts a sentence into problem for the caller.
 */
#include "reference/reference_grid_reading.h"

#include <new>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom/attribute_readers.h"
#include "geometry/centred_placement.h"
#include "reference/reference_file.h"
#include "reference/series_orientation.h"

namespace slicegraft {

namespace {

constexpr int kSpacingValues = 2;
constexpr int kPositionValues = 3;

// A freed file gives null here, which the callers treat like a file without a data set.
DcmItem* datasetOf(DcmFileFormat* file)
{
    return file != nullptr ? file->getDataset() : nullptr;
}

std::string missing(const ReferenceFile& reference, const char* attribute)
{
    return "reference file " + reference.path + " has no readable " + attribute;
}

std::string seriesUidOf(DcmItem* dataset)
{
    OFString uid;
    dataset->findAndGetOFString(DCM_SeriesInstanceUID, uid, 0, OFFalse);
    return uid.c_str();
}

}  // namespace

bool readReferenceGrid(const ReferenceSeries& series, ReferenceGrid& grid, std::string& problem)
{
    // Starting from a fresh grid drops the positions of an earlier call; after a failure the grid
    // can be partly filled.
    grid = ReferenceGrid();
    if (series.count() <= 0) {
        problem = "the reference series has no files";
        return false;
    }
    const std::int32_t middleIndex = middleFileIndex(series.count());
    const ReferenceFile& middleFile = series[middleIndex];
    DcmItem* middle = datasetOf(middleFile.file.get());
    if (middle == nullptr) {
        problem = missing(middleFile, "data set");
        return false;
    }
    grid.rows = readUint16(middle, DCM_Rows);
    grid.columns = readUint16(middle, DCM_Columns);
    if (grid.rows == 0 || grid.columns == 0) {
        problem = missing(middleFile, "Rows and Columns");
        return false;
    }
    if (!readDecimals(middle, DCM_PixelSpacing, grid.pixelSpacing, kSpacingValues)) {
        problem = missing(middleFile, "Pixel Spacing");
        return false;
    }
    double orientation[kOrientationValues];
    if (!readDecimals(middle, DCM_ImageOrientationPatient, orientation, kOrientationValues)) {
        problem = missing(middleFile, "Image Orientation (Patient)");
        return false;
    }
    // The six values are two direction vectors: 1\0\0\0\1\0 gives row cosines (1, 0, 0) and column
    // cosines (0, 1, 0).
    grid.rowCosines = {orientation[0], orientation[1], orientation[2]};
    grid.columnCosines = {orientation[3], orientation[4], orientation[5]};
    const std::int32_t other = findOtherOrientation(series, orientation);
    // A negative result means that no file differs; 0 is a valid index, so the first file can be
    // the one named.
    if (other >= 0) {
        problem = "reference series " + seriesUidOf(middle) + " mixes image orientations (" + series[other].path +
            " differs from " + middleFile.path + "); header placement needs one orientation";
        return false;
    }

    // With the room for all positions reserved here, the push_back calls below do not reallocate
    // and need no handler of their own.
    try {
        grid.positions.reserve(static_cast<std::size_t>(series.count()));
    } catch (const std::bad_alloc&) {
        problem = "out of memory for the reference's positions";
        return false;
    }
    for (std::int32_t s = 0; s < series.count(); ++s) {
        DcmItem* dataset = datasetOf(series.file(s));
        double position[kPositionValues];
        // One freed file fails the whole read, since positions[s] has to belong to series[s].
        if (dataset == nullptr || !readDecimals(dataset, DCM_ImagePositionPatient, position, kPositionValues)) {
            problem = missing(series[s], "Image Position (Patient)");
            return false;
        }
        grid.positions.push_back({position[0], position[1], position[2]});
    }
    return true;
}

}  // namespace slicegraft
