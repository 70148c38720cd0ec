/*
 * Writes the files that tests place in a reference folder, from complete images to files that are
 * not DICOM or are damaged. writeCandidate picks a writer by the candidate's kind, and the result
 * says whether the writing succeeded. UID, echo time and Slice Location are used for the two image
 * kinds; the bare data set takes only the UID, and the remaining kinds ignore all three.
 */
#include "reference/tests/candidate_files.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>

#include "tests/fixtures/fixture_series.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

// The two UIDs differ in their last digit alone, so telling them apart takes a comparison over the
// full length.
const char* const kSeriesA = "1.2.826.0.1.3680043.9.7433.3.1";
const char* const kSeriesB = "1.2.826.0.1.3680043.9.7433.3.2";

namespace {

bool writeDicom(const std::string& path, const CandidateFile& file, bool withPixelData = true)
{
    fixtures::SeriesOptions options;
    options.omitPixelData = !withPixelData;
    options.studyUid = "1.2.826.0.1.3680043.9.7433.3";
    options.frameOfReferenceUid = "1.2.826.0.1.3680043.9.7433.3.9";
    options.seriesUid = file.seriesUid;
    // An empty UID asks for a file without the attribute, not for one with an empty value.
    options.omitSeriesUid = file.seriesUid.empty();
    options.echoTime = file.echoTime;
    options.omitEchoTime = !file.echoTime;
    options.omitSliceLocation = !file.sliceLocation;
    // The 0.0 merely fills the option when there is no location; omitSliceLocation is set in that
    // case, so it does not stand for a location at zero.
    options.firstSliceLocation = file.sliceLocation.value_or(0.0);
    return fixtures::writeReferenceFile(path, options, 0);
}

bool writeNoPreamble(const std::string& path, const CandidateFile& file)
{
    DcmDataset dataset;
    dataset.putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.4");
    dataset.putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.9.7433.3.8");
    dataset.putAndInsertString(DCM_SeriesInstanceUID, file.seriesUid.c_str());
    // Saving the DcmDataset itself writes no preamble and no meta header; saving through a
    // DcmFileFormat would add them.
    return dataset.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

// A directory as a DICOMDIR holds it, without a SOP Class UID of its own:
// the meta header names the class.
bool writeDirectory(const std::string& path)
{
    DcmFileFormat file;
    DcmDataset* dataset = file.getDataset();
    dataset->putAndInsertString(DCM_FileSetID, "FIXTURE");
    dataset->putAndInsertUint16(DCM_FileSetConsistencyFlag, 0);
    DcmItem* record = nullptr;
    // Item number -2 makes DCMTK append a new item. The dataset owns it, so record must not be
    // deleted here.
    if (dataset->findOrCreateSequenceItem(DCM_DirectoryRecordSequence, record, -2).bad())
        return false;
    record->putAndInsertString(DCM_DirectoryRecordType, "PATIENT");
    record->putAndInsertString(DCM_PatientID, "FIXTURE-0001");
    DcmMetaInfo* meta = file.getMetaInfo();
    // isDirectoryFile looks at this element alone, so it is what makes the file count as a
    // DICOMDIR.
    meta->putAndInsertString(DCM_MediaStorageSOPClassUID, UID_MediaStorageDirectoryStorage);
    meta->putAndInsertString(DCM_MediaStorageSOPInstanceUID, "1.2.826.0.1.3680043.9.7433.3.7");
    meta->putAndInsertString(DCM_TransferSyntaxUID, UID_LittleEndianExplicitTransferSyntax);
    return file
        .saveFile(path.c_str(), EXS_LittleEndianExplicit, EET_UndefinedLength, EGL_recalcGL, EPD_noChange, 0, 0,
                  EWM_updateMeta)
        .good();
}

// A preamble, the marker, and a meta element whose length runs far past the
// end of the file.
std::string brokenMarkedBytes()
{
    std::string bytes(128, '\0');
    bytes += "DICM";
    // The explicit length of 8 keeps the embedded zero bytes, at which a plain C string would end.
    // The last two bytes are the element's length, low byte first: 0x7fff, or 32767, with only
    // seven characters following.
    bytes += std::string("\x02\x00\x10\x00UI\xff\x7f", 8);
    bytes += "1.2.840";
    return bytes;
}

}  // namespace

bool writeCandidate(const std::string& path, const CandidateFile& file)
{
    switch (file.kind) {
    case CandidateKind::Dicom: return writeDicom(path, file);
    case CandidateKind::Text: return writeTextFile(path, "not a DICOM file\n");
    case CandidateKind::NoPreamble: return writeNoPreamble(path, file);
    case CandidateKind::BrokenMarked: return writeTextFile(path, brokenMarkedBytes());
    case CandidateKind::Directory: return writeDirectory(path);
    case CandidateKind::NoPixelData: return writeDicom(path, file, false);
    }
    // The switch has no default label, so a compiler can warn when a new kind is added without a
    // case.
    return false;
}

}  // namespace slicegraft
