#include "reference/tests/candidate_files.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include "reference/tests/temp_folder.h"
#include "tests/fixtures/fixture_series.h"

const char* const kSeriesA = "1.2.826.0.1.3680043.9.7433.3.1";
const char* const kSeriesB = "1.2.826.0.1.3680043.9.7433.3.2";

namespace {

bool writeDicom(const std::string& path, const CandidateFile& file)
{
    fixtures::SeriesOptions options;
    options.studyUid = "1.2.826.0.1.3680043.9.7433.3";
    options.frameOfReferenceUid = "1.2.826.0.1.3680043.9.7433.3.9";
    options.seriesUid = file.seriesUid;
    options.omitSeriesUid = file.seriesUid.empty();
    options.echoTime = file.echoTime;
    options.omitEchoTime = !file.echoTime;
    options.omitSliceLocation = !file.sliceLocation;
    options.firstSliceLocation = file.sliceLocation.value_or(0.0);
    return fixtures::writeReferenceFile(path, options, 0);
}

bool writeNoPreamble(const std::string& path, const CandidateFile& file)
{
    DcmDataset dataset;
    dataset.putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.4");
    dataset.putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.9.7433.3.8");
    dataset.putAndInsertString(DCM_SeriesInstanceUID, file.seriesUid.c_str());
    return dataset.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

// A preamble, the marker, and a meta element whose length runs far past the
// end of the file.
std::string brokenMarkedBytes()
{
    std::string bytes(128, '\0');
    bytes += "DICM";
    bytes += std::string("\x02\x00\x10\x00UI\xff\x7f", 8);
    bytes += "1.2.840";
    return bytes;
}

}  // namespace

bool writeCandidate(const std::string& path, const CandidateFile& file)
{
    switch (file.kind) {
    case CandidateKind::Dicom:
        return writeDicom(path, file);
    case CandidateKind::Text:
        return writeBytes(path, "not a DICOM file\n");
    case CandidateKind::NoPreamble:
        return writeNoPreamble(path, file);
    case CandidateKind::BrokenMarked:
        return writeBytes(path, brokenMarkedBytes());
    }
    return false;
}
