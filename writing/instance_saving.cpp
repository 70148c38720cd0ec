/*
 * Turns a data set into one numbered instance of the output series and hands it over for saving.
 * The series attributes go in first, then the identifiers and the instance number, then the
 * caller's hook runs, and the save comes last. The first refused step ends the run through these
 * stages with a status, so nothing is saved from a partly changed data set.
 */
#include "writing/instance_saving.h"

#include <cstdio>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "common/path_join.h"
#include "writing/whole_file_saving.h"

namespace slicegraft {

namespace {

std::string decimalText(const char* format, std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return std::string(text);
}

}  // namespace

std::string outputFileName(std::int32_t index, const std::string& sopInstanceUid)
{
    // Three digits are a minimum: index 7 gives "007", index 1000 gives "1000".
    return decimalText("%03d", index) + "_" + sopInstanceUid + ".dcm";
}

OutputStatus saveOutputInstance(std::int32_t index, const std::string& seriesUid, DcmFileFormat& file,
                                const std::string& outputRoot, std::string& outputPath, const SeriesAttributes& series,
                                const SourceInstance& source, const SliceAboutToBeSaved& beforeSave)
{
    // An early failure thus leaves an empty path, not one from a previous call.
    outputPath.clear();
    DcmDataset* dataset = file.getDataset();
    if (dataset == nullptr)
        return OutputStatus::failed(OutputFailure::NoDataSet, "the file holds no data set");
    std::string reason;
    if (!applySeriesAttributes(dataset, series, source, reason))
        return OutputStatus::failed(OutputFailure::AttributeRefused, reason);
    // OFTrue replaces an element already present, so these values win over the reference's and
    // over those put by applySeriesAttributes.
    OFCondition put = dataset->putAndInsertString(DCM_SeriesInstanceUID, seriesUid.c_str(), OFTrue);
    if (put.bad())
        return OutputStatus::failed(OutputFailure::AttributeRefused, put.text());

    // Fetched once, so that the data set and the file name carry the same UID.
    const std::string uid = series.instanceUids.instanceUid(index);
    put = dataset->putAndInsertString(DCM_SOPInstanceUID, uid.c_str(), OFTrue);
    if (put.bad())
        return OutputStatus::failed(OutputFailure::AttributeRefused, put.text());

    const std::string name = outputFileName(index, uid);
    outputPath = joinPath(outputRoot, name);

    const std::string instanceNumber = decimalText("%d", index + 1);
    put = dataset->putAndInsertString(DCM_InstanceNumber, instanceNumber.c_str(), OFTrue);
    if (put.bad())
        return OutputStatus::failed(OutputFailure::AttributeRefused, put.text());

    // Runs before the outcome of the save is known, so a call does not mean that the file exists.
    if (beforeSave)
        beforeSave(index, file);
    return saveWholeFile(file, outputRoot, name);
}

}  // namespace slicegraft
