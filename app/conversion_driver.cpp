#include "app/conversion_driver.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/oflog/oflog.h>

#include "app/command_line.h"
#include "app/series_attributes_setup.h"
#include "common/console_messages.h"
#include "common/conversion_settings.h"
#include "output/geometry_mapping.h"
#include "output/interruption_cleanup.h"
#include "output/output_status.h"
#include "output/reference_geometry.h"
#include "output/resliced_slice_writer.h"
#include "output/same_geometry_slice_writer.h"
#include "reference/attribute_readers.h"
#include "reference/file_name_list.h"
#include "reference/folder_listing.h"
#include "reference/reference_file.h"
#include "reference/reference_series.h"
#include "reference/series_loader.h"
#include "reference/series_order.h"
#include "reference/unknown_vr.h"
#include "volume/float_volume.h"

namespace {

constexpr double kIntensityLow = 0.0;
constexpr double kIntensityHigh = 2048.0;
constexpr const char* kDiagnosticCopyRoot = "D://test/mat_norm";
constexpr const char* kOutputRootSuffix = ".dcm";

enum class WriteMode { SameGeometry, Resliced };

constexpr const char* kSourceReadError = "Error reading source volume";
constexpr const char* kResampleError = "Error resampling the source volume (-r)";
constexpr char kVoxelSizeLetters[3] = {'x', 'y', 'z'};

// What the run is doing: a run that an exception ends says so in its one
// error line ("Out of memory while ...").
struct RunStep {
    const char* doing = "starting";
};

// The volume's failure as one error line: the words of what failed first
// (scripts match them), then the reason, when there is one, after a colon.
void printVolumeFailure(const char* what, const VolumeStatus& status)
{
    if (status.reason.empty())
        printError(what);
    else
        printError(formatMessage("%s: %s", what, status.reason.c_str()));
}

// With -r: the volume resampled to the reference's columns and rows (those of
// the middle file, as the geometry measures them) and its file count. A series
// without them gives nothing to resample to, and the volume stays as it is.
// False, with the error line printed, when the resample fails.
bool resampleToReference(FloatVolume& volume, const ReferenceSeries& series)
{
    if (series.count == 0 || series.items[0] == nullptr)
        return true;
    DcmFileFormat* middleFile = series.items[middleFileIndex(series.count)];
    DcmItem* middle = middleFile != nullptr ? middleFile->getDataset() : nullptr;
    if (middle == nullptr || series.items[0]->getDataset() == nullptr)
        return true;
    const unsigned short rows = readUint16(middle, DCM_Rows);
    const unsigned short columns = readUint16(middle, DCM_Columns);
    if (rows == 0 || columns == 0)
        return true;
    const VolumeStatus status = volume.resample(columns, rows, series.count);
    if (!status)
        printVolumeFailure(kResampleError, status);
    return status.ok();
}

// A resliced series is laid out with the volume's voxel size; one that is not
// a positive number (such as the 0 that "-z 2.5" gives) would stack every
// slice at one position. False, with the error line printed, for the first
// such size.
bool voxelSizesArePositive(const FloatVolume& volume)
{
    for (int k = 0; k < 3; ++k) {
        const double size = volume.voxelSize[k];
        if (std::isfinite(size) && size > 0.0)
            continue;
        printError(formatMessage("Voxel size -%c is %g; it must be a positive number attached to its option, as in -%c2.5",
                                 kVoxelSizeLetters[k], size, kVoxelSizeLetters[k]));
        return false;
    }
    return true;
}

// A reference file must be as it was loaded when a slice is made from it: its
// pixel data are still on disk. The refusal names it, and so does the error
// line that follows.
OutputStatus checkUnchangedReferenceFile(const DcmFileFormat* file, SliceOutput& output)
{
    if (isUnchangedOnDisk(file))
        return OutputStatus::done();
    output.lastPath = output.referenceName;
    return OutputStatus::failed(formatMessage("Reference file %s changed during the run", output.referenceName.c_str()));
}

OutputStatus writeSameGeometrySeries(ReferenceSeries& series, const ReferenceGeometry& geometry,
                                     const FloatVolume& volume, SliceOutput& output)
{
    for (std::int32_t s = 0; s < geometry.refSliceCount; ++s) {
        printProgress("Writing", s + 1, geometry.refSliceCount);
        output.referenceName = referenceFilePath(series.items[s]);
        output.series.source = sourceInstanceOf(series.items[s]->getDataset());
        OutputStatus written = checkUnchangedReferenceFile(series.items[s], output);
        if (written.ok)
            written = writeSameGeometrySlice(s, *series.items[s], volume, output);
        if (!written.ok)
            return written;
        // Saved: its pixel data are no longer needed, so the series' memory
        // stays flat however long it is.
        delete series.items[s];
        series.items[s] = nullptr;
    }
    return OutputStatus::done();
}

OutputStatus writeReslicedSeries(const ReferenceSeries& series, const ReferenceGeometry& geometry,
                                 const FloatVolume& volume, SliceOutput& output)
{
    std::unique_ptr<DcmFileFormat> templateFile(new DcmFileFormat(*series.items[0]));
    std::vector<std::uint16_t> sliceBuffer;
    output.referenceName = referenceFilePath(series.items[0]);
    output.series.source = sourceInstanceOf(series.items[0]->getDataset());
    const int sliceCount = geometry.volumeDims[2];
    for (std::int32_t b = 0; b < sliceCount; ++b) {
        printProgress("Writing", b + 1, sliceCount);
        OutputStatus written = checkUnchangedReferenceFile(series.items[0], output);
        if (written.ok)
            written = writeReslicedSlice(*templateFile, volume, b, geometry, output, sliceBuffer);
        if (!written.ok)
            return written;
    }
    return OutputStatus::done();
}

int convert(int argc, const char* const* argv, RunStep& step)
{
    // The toolkit's own warnings would interleave with the program's lines.
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);

    readUnknownVrAsDictionaryVr();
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

    step.doing = "reading the source volume";
    FloatVolume volume;
    IntensityMapping mapping{IntensityScan(), kIntensityLow, kIntensityHigh};
    const VolumeStatus read =
        volume.loadAnalyzeRescaled(settings.sourcePath, kIntensityLow, kIntensityHigh, &mapping.source);
    if (!read) {
        printVolumeFailure(kSourceReadError, read);
        return kExitFailure;
    }
    volume.setVoxelSize(static_cast<float>(settings.voxelSize[0]),
                        static_cast<float>(settings.voxelSize[1]),
                        static_cast<float>(settings.voxelSize[2]));
    step.doing = "writing the diagnostic copy of the volume";
    volume.saveAnalyze(kDiagnosticCopyRoot, false);  // a diagnostic copy; its outcome does not matter

    // Loaded now rather than by the first reference file, so that a run that
    // cannot hold it says so.
    step.doing = "loading the DICOM data dictionary";
    dcmDataDict.isDictionaryLoaded();

    step.doing = "listing the reference folder";
    FileNameList names;
    if (!listReferenceFolder(settings, names)) {
        printError("No files found in specified DICOM folder");
        return kExitFailure;
    }

    step.doing = "loading the reference series";
    ReferenceSeries series;
    ReferenceSeriesGuard seriesGuard(series);
    loadReferenceSeries(settings, names, series);
    printInformation(formatMessage("%d files found for series %s", series.count, settings.seriesUid.c_str()));
    orderReferenceSeries(series);

    step.doing = "resampling the source volume";
    if (settings.rescale && !resampleToReference(volume, series))
        return kExitFailure;

    step.doing = "placing the volume in the reference geometry";
    ReferenceGeometry geometry;
    const GeometryResult derived = deriveGeometry(volume, series, settings, geometry);

    // An empty series measures nothing and matches nothing.
    WriteMode mode;
    if (isSameGeometry(geometry)) {
        mode = WriteMode::SameGeometry;
    } else if (derived) {
        mode = WriteMode::Resliced;
    } else if (!derived.refusal.empty()) {
        printError(derived.refusal);
        return kExitFailure;
    } else {
        printError(formatMessage("Error: some position/orientation information is missing and volume dimensions don't match, cannot continue"));
        return kExitFailure;
    }
    if (mode == WriteMode::Resliced && !voxelSizesArePositive(volume))
        return kExitFailure;

    step.doing = "preparing the output series";
    SliceOutput output;
    std::string attributesError;
    if (!setUpSeriesAttributes(settings, mode == WriteMode::Resliced, series, volume, mapping, output.series,
                               attributesError)) {
        printError(attributesError);
        return kExitFailure;
    }

    step.doing = "writing the output series";
    printInformation("Writing DICOM...");
    std::error_code ignored;
    std::filesystem::create_directories(settings.outputRoot, ignored);
    printRaw("\n");

    output.outputRoot = settings.outputRoot;
    output.seriesUid = output.series.instanceUids.seriesUid();
    // From here on, SIGINT and SIGTERM remove the file being written.
    installInterruptionCleanup();
    const OutputStatus written = mode == WriteMode::SameGeometry
                                     ? writeSameGeometrySeries(series, geometry, volume, output)
                                     : writeReslicedSeries(series, geometry, volume, output);
    if (!written.ok) {
        // A slice that failed before its output path was formed is named by
        // the reference file it came from.
        const std::string& failed = output.lastPath.empty() ? output.referenceName : output.lastPath;
        printError(written.reason);
        printError(formatMessage("Error writing %s", failed.c_str()));
        return kExitFailure;
    }

    releaseReferenceSeries(series);
    printRaw("\n");
    return kExitSuccess;
}

}  // namespace

int runConversion(int argc, const char* const* argv) noexcept
{
    // Every exception ends here, with one error line and the failure status;
    // unwinding has freed what the run held. The lines are formatted in a
    // buffer of their own: there may be no memory to build a string.
    RunStep step;
    char line[kMessageTextSize];
    try {
        return convert(argc, argv, step);
    } catch (const std::bad_alloc&) {
        std::snprintf(line, sizeof line, "Out of memory while %s", step.doing);
    } catch (const std::exception& exception) {
        std::snprintf(line, sizeof line, "Unexpected error while %s: %s", step.doing, exception.what());
    } catch (...) {
        std::snprintf(line, sizeof line, "Unexpected error while %s", step.doing);
    }
    printError(line);
    return kExitFailure;
}
