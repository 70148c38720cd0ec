#include "app/conversion_driver.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include "app/command_line.h"
#include "common/console_messages.h"
#include "common/conversion_settings.h"
#include "output/geometry_mapping.h"
#include "output/reference_geometry.h"
#include "output/resliced_slice_writer.h"
#include "output/same_geometry_slice_writer.h"
#include "reference/file_name_list.h"
#include "reference/folder_listing.h"
#include "reference/reference_file.h"
#include "reference/reference_series.h"
#include "reference/series_loader.h"
#include "volume/float_volume.h"

namespace {

constexpr double kIntensityLow = 0.0;
constexpr double kIntensityHigh = 2048.0;
constexpr const char* kDiagnosticCopyRoot = "D://test/mat_norm";
constexpr const char* kOutputRootSuffix = ".dcm";
constexpr std::size_t kUidBufferSize = 65;

enum class WriteMode { SameGeometry, Resliced };

bool writeSameGeometrySeries(ReferenceSeries& series, const ReferenceGeometry& geometry,
                             const FloatVolume& volume, SliceOutput& output)
{
    for (std::int32_t s = 0; s < geometry.refSliceCount; ++s) {
        printProgress("Writing", s + 1, geometry.refSliceCount);
        output.referenceName = referenceFilePath(series.items[s]);
        if (!writeSameGeometrySlice(s, *series.items[s], volume, output))
            return false;
        // Saved: its pixel data are no longer needed, so the series' memory
        // stays flat however long it is.
        delete series.items[s];
        series.items[s] = nullptr;
    }
    return true;
}

bool writeReslicedSeries(const ReferenceSeries& series, const ReferenceGeometry& geometry,
                         const FloatVolume& volume, SliceOutput& output)
{
    std::unique_ptr<DcmFileFormat> templateFile(new DcmFileFormat(*series.items[0]));
    std::vector<std::uint16_t> sliceBuffer;
    output.referenceName = referenceFilePath(series.items[0]);
    const int sliceCount = geometry.volumeDims[2];
    for (std::int32_t b = 0; b < sliceCount; ++b) {
        printProgress("Writing", b + 1, sliceCount);
        if (!writeReslicedSlice(*templateFile, volume, b, geometry, output, sliceBuffer))
            return false;
    }
    return true;
}

}  // namespace

int runConversion(int argc, const char* const* argv)
{
    ConversionSettings settings;
    std::string programName;
    std::string refusal;
    if (!parseCommandLine(argc, argv, settings, programName, refusal)) {
        printUsage(programName);
        if (!refusal.empty())
            printError(refusal);
        return kExitUsage;
    }

    if (settings.outputRoot.empty()) {
        settings.outputRoot = stripKnownExtensions(settings.sourcePath) + kOutputRootSuffix;
        if (!fitsTextLimit(settings.outputRoot)) {
            printError("Default output root is longer than 255 characters; name one with -o");
            return kExitFailure;
        }
    }

    FloatVolume volume;
    if (!volume.loadAnalyzeRescaled(settings.sourcePath, kIntensityLow, kIntensityHigh)) {
        printError("Error reading source volume");
        return kExitFailure;
    }
    volume.setVoxelSize(static_cast<float>(settings.voxelSize[0]),
                        static_cast<float>(settings.voxelSize[1]),
                        static_cast<float>(settings.voxelSize[2]));
    volume.saveAnalyze(kDiagnosticCopyRoot, false);  // a diagnostic copy; its outcome does not matter

    FileNameList names;
    if (!listReferenceFolder(settings, names)) {
        printError("No files found in specified DICOM folder");
        return kExitFailure;
    }

    ReferenceSeries series;
    ReferenceSeriesGuard seriesGuard(series);
    loadReferenceSeries(settings, names, series);
    printInformation(formatMessage("%d files found for series %s", series.count, settings.seriesUid.c_str()));
    sortBySliceLocation(series);

    ReferenceGeometry geometry;
    const bool geometryDerived = deriveGeometry(volume, series, settings, geometry);

    // An empty series measures nothing and matches nothing.
    WriteMode mode;
    if (series.count > 0 && geometry.refColumns == geometry.volumeDims[0] &&
        geometry.refRows == geometry.volumeDims[1] && geometry.refSliceCount == geometry.volumeDims[2]) {
        mode = WriteMode::SameGeometry;
    } else if (geometryDerived) {
        mode = WriteMode::Resliced;
    } else {
        printError(formatMessage("Error: some position/orientation information is missing and volume dimensions don't match, cannot continue"));
        return kExitFailure;
    }

    printInformation("Writing DICOM...");
    std::error_code ignored;
    std::filesystem::create_directories(settings.outputRoot, ignored);
    char seriesUid[kUidBufferSize] = {};
    dcmGenerateUniqueIdentifier(seriesUid);
    printRaw("\n");

    SliceOutput output;
    output.outputRoot = settings.outputRoot;
    output.seriesUid = seriesUid;
    const bool written = mode == WriteMode::SameGeometry
                             ? writeSameGeometrySeries(series, geometry, volume, output)
                             : writeReslicedSeries(series, geometry, volume, output);
    if (!written) {
        // A slice that failed before its output path was formed is named by
        // the reference file it came from.
        const std::string& failed = output.lastPath.empty() ? output.referenceName : output.lastPath;
        printError(formatMessage("Error writing %s", failed.c_str()));
        return kExitFailure;
    }

    releaseReferenceSeries(series);
    printRaw("\n");
    return kExitSuccess;
}
