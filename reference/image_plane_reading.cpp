/*
 * Reads the image plane values of a loaded reference series and packs them for the two ways of
 * placing a volume. Both paths take their main values from the middle file through readImagePlane
 * and use findOtherOrientation to detect a series that mixes orientations. Centred placement gets
 * a CentredReference in which problems are recorded as flags and text, while header placement gets
 * a grid or an immediate refusal with its reason. The series is only read, never changed.
 */
#include "reference/image_plane_reading.h"

#include <new>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom/attribute_readers.h"
#include "reference/reference_series.h"

namespace slicegraft {

namespace {

constexpr int kSpacingValues = 2;
constexpr int kOrientationValues = 6;
constexpr int kPositionValues = 3;

// Lets a file without a loaded object and one without a data set both end as null, which
// readImagePlane accepts.
DcmItem* datasetOf(DcmFileFormat* file)
{
    return file != nullptr ? file->getDataset() : nullptr;
}

std::string missing(const ReferenceFile& reference, const char* attribute)
{
    return "reference file " + reference.path + " has no readable " + attribute;
}

// Needs a non-null data set. The search stays at the top level (OFFalse), so a UID nested in a
// sequence is not taken for the series' own; when none is found the text is empty.
std::string seriesUidOf(DcmItem* dataset)
{
    OFString uid;
    dataset->findAndGetOFString(DCM_SeriesInstanceUID, uid, 0, OFFalse);
    return uid.c_str();
}

// "series UID mixes image orientations (other differs from middle)": the
// start of the reason both placements give, each in its own words around it.
std::string mixedOrientations(const ReferenceSeries& series, std::int32_t other, std::int32_t middle)
{
    // Both callers have already checked that the middle file has a data set, which seriesUidOf
    // relies on.
    return seriesUidOf(datasetOf(series.file(middle))) + " mixes image orientations (" + series[other].path +
        " differs from " + series[middle].path + ")";
}

}  // namespace

ImagePlane readImagePlane(DcmItem* dataset)
{
    ImagePlane plane;
    if (dataset == nullptr)
        return plane;
    plane.rows = readUint16(dataset, DCM_Rows);
    plane.columns = readUint16(dataset, DCM_Columns);
    double spacing[kSpacingValues];
    // The local array is uninitialised until readDecimals succeeds, so its values are copied, and
    // the flag set, only inside the branch. Orientation and position below follow the same
    // pattern.
    if (readDecimals(dataset, DCM_PixelSpacing, spacing, kSpacingValues)) {
        plane.hasPixelSpacing = true;
        plane.pixelSpacing[0] = spacing[0];
        plane.pixelSpacing[1] = spacing[1];
    }
    double cosines[kOrientationValues];
    if (readDecimals(dataset, DCM_ImageOrientationPatient, cosines, kOrientationValues)) {
        plane.hasOrientation = true;
        // The first three values are the row direction and the last three the column direction: 1,
        // 0, 0, 0, 1, 0 gives rowCosines (1, 0, 0) and columnCosines (0, 1, 0).
        plane.rowCosines = {cosines[0], cosines[1], cosines[2]};
        plane.columnCosines = {cosines[3], cosines[4], cosines[5]};
    }
    double position[kPositionValues];
    if (readDecimals(dataset, DCM_ImagePositionPatient, position, kPositionValues)) {
        plane.hasPosition = true;
        plane.position = {position[0], position[1], position[2]};
    }
    return plane;
}

std::int32_t findOtherOrientation(const ReferenceSeries& series, const ImagePlane& plane)
{
    // plane must have an orientation, which is not tested here; both callers check it first. With
    // files oriented A, unreadable, A, B and plane A, the result is 3.
    for (std::int32_t i = 0; i < series.count(); ++i) {
        const ImagePlane other = readImagePlane(datasetOf(series.file(i)));
        if (other.hasOrientation && !isSameOrientation(other, plane))
            return i;
    }
    return -1;
}

CentredReference readCentredReference(const ReferenceSeries& series)
{
    CentredReference reference;
    reference.fileCount = series.count();
    // An empty series leaves before any index is used, with hasFiles still unset.
    if (reference.fileCount <= 0)
        return reference;
    const std::int32_t middleIndex = middleFileIndex(reference.fileCount);
    DcmItem* middle = datasetOf(series.file(middleIndex));
    DcmItem* first = datasetOf(series.file(0));
    reference.hasFiles = middle != nullptr && first != nullptr;
    if (!reference.hasFiles)
        return reference;
    reference.middle = readImagePlane(middle);
    reference.sliceThickness = readDecimal(middle, DCM_SliceThickness);
    // Slice Location comes from the first file, unlike the other values, which describe the middle
    // one.
    reference.firstSliceLocation = readDecimal(first, DCM_SliceLocation);
    if (reference.middle.hasOrientation) {
        const std::int32_t other = findOtherOrientation(series, reference.middle);
        if (other >= 0)
            reference.mixedOrientations = "Reference series " + mixedOrientations(series, other, middleIndex) +
                "; resliced output needs one orientation";
    }
    return reference;
}

GeometryStatus deriveGeometry(const VolumeGrid& volume, const ReferenceSeries& series, CentredPlacement& placement)
{
    return placeCentred(volume, readCentredReference(series), placement);
}

bool readReferenceGrid(const ReferenceSeries& series, ReferenceGrid& grid, std::string& problem)
{
    // Clears what an earlier call left. After a refusal the grid may be partly filled, so use it
    // only when the result is true.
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
    const ImagePlane plane = readImagePlane(middle);
    grid.rows = plane.rows;
    grid.columns = plane.columns;
    // One zero is enough to refuse: 512 rows by 0 columns is reported as unreadable.
    if (grid.rows == 0 || grid.columns == 0) {
        problem = missing(middleFile, "Rows and Columns");
        return false;
    }
    if (!plane.hasPixelSpacing) {
        problem = missing(middleFile, "Pixel Spacing");
        return false;
    }
    grid.pixelSpacing[0] = plane.pixelSpacing[0];
    grid.pixelSpacing[1] = plane.pixelSpacing[1];
    if (!plane.hasOrientation) {
        problem = missing(middleFile, "Image Orientation (Patient)");
        return false;
    }
    grid.rowCosines = plane.rowCosines;
    grid.columnCosines = plane.columnCosines;
    const std::int32_t other = findOtherOrientation(series, plane);
    if (other >= 0) {
        problem = "reference series " + mixedOrientations(series, other, middleIndex) +
            "; header placement needs one orientation";
        return false;
    }

    try {
        // Reserving the full count here keeps the push_back calls below from reallocating outside
        // this try block.
        grid.positions.reserve(static_cast<std::size_t>(series.count()));
    } catch (const std::bad_alloc&) {
        problem = "out of memory for the reference's positions";
        return false;
    }
    // positions[s] belongs to series[s], so a file without a position ends the read instead of
    // being passed over, which would shift the later entries.
    for (std::int32_t s = 0; s < series.count(); ++s) {
        const ImagePlane filePlane = readImagePlane(datasetOf(series.file(s)));
        if (!filePlane.hasPosition) {
            problem = missing(series[s], "Image Position (Patient)");
            return false;
        }
        grid.positions.push_back(filePlane.position);
    }
    return true;
}

}  // namespace slicegraft
