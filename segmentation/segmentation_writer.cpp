/*
 * Turns a volume of label values into one binary DICOM Segmentation object and saves it as a file.
 * writeSegmentation draws the UIDs, creates the toolkit object and fills in its series, segments
 * and shared frame attributes, then walks the slices in order: FrameMaker reads a slice,
 * SegmentLookup maps its voxels to segment numbers, and a segment found there becomes one frame. A
 * segment's number is its position in the segment list plus one; the lookup, the toolkit's
 * numbering and the frame counters all rest on that. The first step that fails ends the work, so
 * nothing is saved from a partly built object.
 */
#include "segmentation/segmentation_writer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmfg/fgderimg.h>
#include <dcmtk/dcmfg/fgfracon.h>
#include <dcmtk/dcmfg/fgpixmsr.h>
#include <dcmtk/dcmfg/fgplanor.h>
#include <dcmtk/dcmfg/fgplanpo.h>
#include <dcmtk/dcmiod/iodreferences.h>
#include <dcmtk/dcmseg/segdoc.h>
#include <dcmtk/dcmseg/segment.h>

#include "dicom/instance_uids.h"
#include "dicom/value_texts.h"
#include "volume/slice_buffer.h"
#include "writing/slice_saving.h"

namespace slicegraft {

namespace {

// A generic tissue: the category and the type of every segment.
constexpr const char* kTissueCode = "85756007";
constexpr const char* kTissueScheme = "SCT";
constexpr const char* kTissueMeaning = "Tissue";
constexpr const char* kDeviceSerialNumber = "1";
constexpr const char* kInstanceNumber = "1";
constexpr const char* kDerivationDescription = "Segmentation of the reference image";
constexpr double kZeroBelow = 5e-11;
// The segmentation's own UID after its SOP instance's (ROOT.RUN.1): its
// dimension organization (ROOT.RUN.2).
constexpr std::int32_t kDimensionOrganizationIndex = 1;
// Segment numbers start at 1, which leaves 0 free for the background, both in the per-voxel map
// and as slot 0 of the vectors indexed by segment.
constexpr std::uint16_t kNoSegment = 0;
constexpr E_TransferSyntax kTransferSyntax = EXS_LittleEndianExplicit;

SegmentationStatus refused(const std::string& what, const OFCondition& condition)
{
    return SegmentationStatus::failed(SegmentationFailure::ToolkitRefused,
                                      "The toolkit refused the segmentation's " + what + ": " + condition.text());
}

// The shortest text of the value's nearest, within a DS value's 16
// characters; a value that rounds to zero below kZeroBelow written as 0,
// never as -0 or 1e-17.
std::string decimal(double value)
{
    // The absolute value makes the test cover both signs: -3e-12 becomes 0.0, while 6e-11 is
    // passed on as it is.
    return formatPreciseDecimalString(std::fabs(value) < kZeroBelow ? 0.0 : value);
}

DcmSegTypes::E_SegmentAlgoType algorithmType(SegmentAlgorithm algorithm)
{
    switch (algorithm) {
    case SegmentAlgorithm::Semiautomatic: return DcmSegTypes::SAT_SEMIAUTOMATIC;
    case SegmentAlgorithm::Manual: return DcmSegTypes::SAT_MANUAL;
    // Leaves the switch for the final return, which thus also covers a value outside the
    // enumeration. Without a default label, a compiler can still warn when a new enumerator has no
    // case.
    case SegmentAlgorithm::Automatic: break;
    }
    return DcmSegTypes::SAT_AUTOMATIC;
}

DcmItem* datasetOf(const ReferenceSeries& series, std::int32_t s)
{
    // Null when the series gives no file for the index. A caller either tests the result or hands
    // it to stringOf, which accepts null. The data set stays part of its file, so callers must not
    // delete it.
    DcmFileFormat* file = series.file(s);
    return file != nullptr ? file->getDataset() : nullptr;
}

std::string stringOf(DcmItem* dataset, const DcmTagKey& tag)
{
    OFString value;
    // A null data set, a missing tag and an empty element all come back as an empty string;
    // callers cannot tell them apart. Of an element with several values, the first is taken.
    if (dataset != nullptr)
        dataset->findAndGetOFString(tag, value);
    return value.c_str();
}

SegmentationStatus addSegments(DcmSegmentation& object, const std::vector<SegmentEntry>& segments)
{
    const CodeSequenceMacro tissue(kTissueCode, kTissueScheme, kTissueMeaning);
    for (const SegmentEntry& entry : segments) {
        DcmSegment* made = nullptr;
        OFCondition result = DcmSegment::create(made, entry.segmentLabel.c_str(), tissue, tissue,
                                                algorithmType(entry.algorithm), entry.algorithmName.c_str());
        // Ownership is taken before the result is looked at, so that a segment made by the toolkit
        // is freed on the early returns below.
        std::unique_ptr<DcmSegment> segment(made);
        if (result.good() && entry.hasColour)
            result = segment->setRecommendedDisplayCIELabValue(entry.cieLab[0], entry.cieLab[1], entry.cieLab[2]);
        Uint16 number = 0;
        // The pointer is lent here and released after the call has succeeded; if the object
        // refuses the segment, the unique_ptr still deletes it.
        if (result.good())
            result = object.addSegment(segment.get(), number);
        if (result.bad())
            return refused("segment " + std::to_string(entry.number), result);
        segment.release();  // the object's now
        // Frames are later added by list position plus one, so a different number from the toolkit
        // would tie masks to the wrong segment. The entries must therefore come numbered 1, 2, 3
        // and so on, in list order.
        if (number != entry.number)
            return SegmentationStatus::failed(SegmentationFailure::ToolkitRefused,
                                              "The toolkit numbered segment " + std::to_string(entry.number) + " " +
                                                  std::to_string(number));
    }
    return SegmentationStatus::done();
}

// Patient, Study and Frame of Reference from the middle file; the new series.
SegmentationStatus describeObject(DcmSegmentation& object, const ReferenceSeries& series, const FramePlanes& planes,
                                  const SegmentationRequest& request, const InstanceUids& uids)
{
    // Integer division, counted from 0: of 5 files this is file 2, of 4 files also file 2.
    DcmItem* middle = datasetOf(series, series.count() / 2);
    if (middle == nullptr)
        return SegmentationStatus::failed(SegmentationFailure::ToolkitRefused, "The reference holds no data set");
    // The import comes before the series attributes are set, so that the values set below have the
    // last word over anything taken from the source.
    OFCondition result = object.importFromSourceImage(*middle);
    if (result.bad())
        return refused("patient and study", result);
    IODGeneralSeriesModule& generalSeries = object.getSeries();
    // From here each setter runs only while the result is good, so the condition reported at the
    // end is that of the first refusal.
    result = generalSeries.setSeriesInstanceUID(uids.seriesUid().c_str());
    if (result.good())
        result = generalSeries.setSeriesDescription(
            request.seriesDescription.value_or(kDefaultSegmentationDescription).c_str());
    // The requested number wins, then the middle file's, then 1 when that file has none.
    if (result.good()) {
        const std::string number =
            request.seriesNumber ? std::to_string(*request.seriesNumber) : stringOf(middle, DCM_SeriesNumber);
        result = generalSeries.setSeriesNumber(number.empty() ? "1" : number.c_str());
    }
    // Index 0 is the instance itself; writeSegmentation builds the file name from the same UID, so
    // the two must stay in step.
    if (result.good())
        result = object.getSOPCommon().setSOPInstanceUID(uids.instanceUid(0).c_str());
    if (result.bad())
        return refused("series", result);

    // Referenced Series: the reference series and every instance of it, for
    // frames derived from them; frames on the volume's own grid derive from
    // none, and an object that references no instance has no such list.
    if (planes.referenceFiles.empty())
        return SegmentationStatus::done();
    IODReferences references;
    for (std::int32_t s = 0; s < series.count(); ++s) {
        DcmItem* dataset = datasetOf(series, s);
        // A file without a data set is left out of the list and does not fail the run.
        if (dataset == nullptr)
            continue;
        references.add(new IODImageReference(
            stringOf(dataset, DCM_PatientID).c_str(), stringOf(dataset, DCM_StudyInstanceUID).c_str(),
            stringOf(dataset, DCM_SeriesInstanceUID).c_str(), stringOf(dataset, DCM_SOPInstanceUID).c_str(),
            stringOf(dataset, DCM_SOPClassUID).c_str()));
    }
    // The study UID lets the toolkit tell references within the object's own study from those into
    // other studies, which the module records separately.
    object.getCommonInstanceReference().addReferences(references, stringOf(middle, DCM_StudyInstanceUID).c_str());
    return SegmentationStatus::done();
}

// Orientation and pixel measures, the same for every frame; the dimensions
// (segment, then position).
SegmentationStatus describeFrames(DcmSegmentation& object, const FramePlanes& planes, const InstanceUids& uids)
{
    FGPlaneOrientationPatient orientation;
    // The order is the three row cosines, then the three column cosines.
    OFCondition result = orientation.setImageOrientationPatient(
        decimal(planes.rowCosines.x).c_str(), decimal(planes.rowCosines.y).c_str(),
        decimal(planes.rowCosines.z).c_str(), decimal(planes.columnCosines.x).c_str(),
        decimal(planes.columnCosines.y).c_str(), decimal(planes.columnCosines.z).c_str());
    FGPixelMeasures measures;
    // The two spacings form one multi-valued text with a backslash between them: 0.5 and 0.75 give
    // 0.5\0.75.
    if (result.good())
        result = measures.setPixelSpacing(
            (decimal(planes.pixelSpacing[0]) + "\\" + decimal(planes.pixelSpacing[1])).c_str());
    // A thickness of 0 or less means that none is known, and the attribute is then left unset.
    if (result.good() && planes.sliceThickness > 0.0)
        result = measures.setSliceThickness(decimal(planes.sliceThickness).c_str());
    if (result.good())
        result = object.addForAllFrames(orientation);
    if (result.good())
        result = object.addForAllFrames(measures);
    if (result.bad())
        return refused("plane orientation and pixel measures", result);

    // Both dimensions belong to one organization UID. The order of the two calls fixes the index
    // positions, segment at 0 and position at 1, and addPlane fills in its dimension index values
    // by those positions; reordering one place means reordering the other.
    const std::string organization = uids.instanceUid(kDimensionOrganizationIndex);
    IODMultiframeDimensionModule& dimensions = object.getDimensions();
    result = dimensions.addDimensionIndex(DCM_ReferencedSegmentNumber, organization.c_str(),
                                          DCM_SegmentIdentificationSequence, "Segment");
    if (result.good())
        result = dimensions.addDimensionIndex(DCM_ImagePositionPatient, organization.c_str(), DCM_PlanePositionSequence,
                                              "Position");
    if (result.bad())
        return refused("dimensions", result);
    return SegmentationStatus::done();
}

// Each pixel's segment (kNoSegment for the background) from the label of
// each voxel of one slice.
class SegmentLookup {
public:
    // The entries must be in ascending order of label, because find searches the copied labels by
    // bisection and takes the position as the segment number.
    explicit SegmentLookup(const std::vector<SegmentEntry>& segments)
    {
        for (const SegmentEntry& entry : segments)
            labels_.push_back(entry.label);
    }

    // False for a value that is no segment's label.
    bool find(float value, std::uint16_t& segment)
    {
        // Tested before the remembered value, whose initial 0 would otherwise count as a hit.
        // Negative zero compares equal and is background too.
        if (value == 0.0f) {
            segment = kNoSegment;
            return true;
        }
        // Neighbouring voxels tend to carry the same label, so remembering the last hit spares
        // most of them the search.
        if (value == lastValue_) {
            segment = lastSegment_;
            return true;
        }
        // Guards the cast below, which is undefined for a value outside the target's range.
        // Writing the test as a negated comparison also turns away NaN, for which value > 0 is
        // false; infinity passes the floor test and fails the upper bound. The bound is compared
        // in double because a float cannot hold every 32-bit integer exactly.
        if (!(value > 0.0f) || std::floor(value) != value || static_cast<double>(value) > kLargestLabel)
            return false;
        const auto label = static_cast<std::uint32_t>(value);
        // With labels 3, 5 and 7, the value 5 is found at offset 1 and gives segment 2; the value
        // 6 stops at 7, which differs, and is refused.
        const auto found = std::lower_bound(labels_.begin(), labels_.end(), label);
        if (found == labels_.end() || *found != label)
            return false;
        segment = static_cast<std::uint16_t>(found - labels_.begin() + 1);
        // Reached by successful searches alone, so a refused value is never remembered as a hit.
        lastValue_ = value;
        lastSegment_ = segment;
        return true;
    }

private:
    std::vector<std::uint32_t> labels_;
    float lastValue_ = 0.0f;
    std::uint16_t lastSegment_ = kNoSegment;
};

// The frames of plane s: one per segment that the plane holds.
class FrameMaker {
public:
    // The two per-segment vectors have one slot more than there are segments, so that a segment
    // number indexes them directly. The object, planes and series are kept by reference and must
    // outlive the maker.
    FrameMaker(DcmSegmentation& object, const FramePlanes& planes, const std::vector<SegmentEntry>& segments,
               const ReferenceSeries& series)
        : object_(object), planes_(planes), series_(series), lookup_(segments), present_(segments.size() + 1, false),
          framesOf_(segments.size() + 1, 0)
    {
    }

    // Must succeed before the first addPlane. The buffers are sized once for a whole slice and
    // then reused for each plane.
    SegmentationStatus allocate(const VolumeGrid& grid)
    {
        const std::size_t pixels = static_cast<std::size_t>(grid.sliceVoxels());
        if (const VolumeStatus allocated = allocateSlice(grid, voxels_); !allocated)
            return SegmentationStatus::failed(SegmentationFailure::SourceFailed, allocated.reason());
        segmentOf_.assign(pixels, kNoSegment);
        mask_.assign(pixels, 0);
        return SegmentationStatus::done();
    }

    SegmentationStatus addPlane(SliceSource& labels, std::int32_t s)
    {
        const VolumeGrid& grid = labels.grid();
        const auto nx = static_cast<std::size_t>(grid.dims[0]);
        // The slice arrives in bands of rows, each written at its own place in the slice buffer:
        // with 3 voxels per row, a band starting at row 2 goes to offset 6, and the capacity
        // passed on shrinks by the same 6.
        const VolumeStatus read = forEachBand(grid, s, [&](const RowSpan& rows) {
            return labels.readRows(rows, voxels_.data() + nx * rows.firstRow, voxels_.size() - nx * rows.firstRow);
        });
        if (!read)
            return SegmentationStatus::failed(SegmentationFailure::SourceFailed, read.reason());
        // The flags still hold the previous plane's segments; left standing, they would produce
        // frames with empty masks.
        std::fill(present_.begin(), present_.end(), false);
        for (std::size_t p = 0; p < segmentOf_.size(); ++p) {
            if (!lookup_.find(voxels_.data()[p], segmentOf_[p]))
                return SegmentationStatus::failed(SegmentationFailure::SourceFailed,
                                                  "The volume changed while it was read: plane " + std::to_string(s) +
                                                      " holds a value the first "
                                                      "pass did not find");
            // Background voxels set slot 0, which the frame loop skips by starting at 1.
            present_[segmentOf_[p]] = true;
        }
        // These are plain pointers to locals of this call. Position and derivation are equal for
        // all segments of the plane, so they are built once and shared by its frames.
        std::vector<FGBase*> groups;
        FGPlanePosPatient position;
        const Vector3& at = planes_.positions[static_cast<std::size_t>(s)];
        OFCondition result =
            position.setImagePositionPatient(decimal(at.x).c_str(), decimal(at.y).c_str(), decimal(at.z).c_str());
        if (result.bad())
            return refused("plane position", result);
        groups.push_back(&position);
        std::unique_ptr<FGDerivationImage> derivation;
        if (!planes_.referenceFiles.empty()) {
            // The plane's index in the volume is not the file's index in the series;
            // referenceFiles translates one into the other and needs an entry for each plane.
            DcmItem* reference = datasetOf(series_, planes_.referenceFiles[static_cast<std::size_t>(s)]);
            ImageSOPInstanceReferenceMacro source;
            source.setReferencedSOPClassUID(stringOf(reference, DCM_SOPClassUID).c_str());
            source.setReferencedSOPInstanceUID(stringOf(reference, DCM_SOPInstanceUID).c_str());
            OFVector<ImageSOPInstanceReferenceMacro> sources;
            sources.push_back(source);
            derivation.reset(DcmSegmentation::createDerivationImageFG(sources, kDerivationDescription));
            if (!derivation)
                return SegmentationStatus::failed(SegmentationFailure::ToolkitRefused,
                                                  "The toolkit refused the derivation of plane " + std::to_string(s));
            groups.push_back(derivation.get());
        }
        // One content object serves all frames of the plane: its index values are overwritten
        // before each addFrame, which has to take its own copy of the groups.
        FGFrameContent content;
        groups.push_back(&content);
        for (std::size_t segment = 1; segment < present_.size(); ++segment) {
            if (!present_[segment])
                continue;
            // The mask is rewritten in full for each segment, so nothing of the previous one
            // remains. A segment map of 0, 2, 1, 2 gives segment 2 the mask 0, 1, 0, 1. The
            // toolkit receives one byte per pixel and packs them into bits.
            for (std::size_t p = 0; p < segmentOf_.size(); ++p)
                mask_[p] = segmentOf_[p] == segment ? 1 : 0;
            // Index values count from 1: segment 2 on plane 0 gets the pair (2, 1). A plane
            // without a given segment leaves a gap in that segment's positions.
            result = content.setDimensionIndexValues(static_cast<Uint32>(segment), 0);
            if (result.good())
                result = content.setDimensionIndexValues(static_cast<Uint32>(s + 1), 1);
            OFVector<FGBase*> perFrame(groups.begin(), groups.end());
            if (result.good())
                result = object_.addFrame(mask_.data(), static_cast<Uint16>(segment), perFrame);
            if (result.bad())
                return refused("frame of segment " + std::to_string(segment) + " on plane " + std::to_string(s),
                               result);
            ++framesOf_[segment];
            ++frameCount_;
        }
        return SegmentationStatus::done();
    }

    std::int64_t frameCount() const { return frameCount_; }
    // Takes a segment number from 1, not a position in the list.
    std::int64_t framesOf(std::size_t segment) const { return framesOf_[segment]; }

private:
    DcmSegmentation& object_;
    const FramePlanes& planes_;
    const ReferenceSeries& series_;
    SegmentLookup lookup_;
    SliceBuffer voxels_;
    std::vector<std::uint16_t> segmentOf_;
    std::vector<Uint8> mask_;
    std::vector<bool> present_;
    std::vector<std::int64_t> framesOf_;
    std::int64_t frameCount_ = 0;
};

}  // namespace

SegmentationStatus writeSegmentation(SliceSource& labels, const FramePlanes& planes,
                                     const std::vector<SegmentEntry>& segments, const ReferenceSeries& series,
                                     const SegmentationRequest& request, const std::string& outputFolder,
                                     SegmentationOutcome& outcome)
{
    std::uint64_t runNumber = 0;
    std::string reason;
    if (!drawRunNumber(runNumber, reason))
        return SegmentationStatus::failed(SegmentationFailure::NoRunNumber, "No random number for the UIDs: " + reason);
    // One random run number serves the series, instance and dimension organization UIDs, which
    // differ by what follows it.
    const InstanceUids uids(request.uidRoot.empty() ? std::string(toolkitUidRoot()) : request.uidRoot, runNumber);

    const IODGeneralEquipmentModule::EquipmentInfo equipment(request.programName.c_str(), request.programName.c_str(),
                                                             kDeviceSerialNumber, request.programVersion.c_str());
    const ContentIdentificationMacro content(kInstanceNumber, request.contentLabel.c_str(), "",
                                             request.contentCreator.c_str());
    DcmSegmentation* made = nullptr;
    const OFCondition created = DcmSegmentation::createBinarySegmentation(
        made, static_cast<Uint16>(planes.rows), static_cast<Uint16>(planes.columns), equipment, content);
    // Taken over at once, so that the returns below free the object.
    std::unique_ptr<DcmSegmentation> object(made);
    if (created.bad() || !object)
        return refused("content identification or equipment", created);

    // The order matters: the import comes first, the segments are numbered before frames refer to
    // them, and the dimensions are declared before frames carry values for them. After a failure
    // the remaining steps are skipped and the status keeps the first reason.
    SegmentationStatus status = describeObject(*object, series, planes, request, uids);
    if (status)
        status = addSegments(*object, segments);
    if (status)
        status = describeFrames(*object, planes, uids);
    // Built even after a failure, which is cheap, since the slice buffers are allocated separately
    // by allocate.
    FrameMaker frames(*object, planes, segments, series);
    if (status)
        status = frames.allocate(labels.grid());
    for (std::int32_t s = 0; status && s < labels.grid().dims[2]; ++s)
        status = frames.addPlane(labels, s);
    if (!status)
        return status;
    // The outcome is untouched until all planes are in. Labels are appended to its list, so the
    // caller should pass a fresh one.
    outcome.frameCount = frames.frameCount();
    for (std::size_t n = 0; n < segments.size(); ++n)
        if (frames.framesOf(n + 1) == 0)
            outcome.labelsWithoutFrames.push_back(segments[n].label);

    DcmFileFormat file;
    const OFCondition written = object->writeDataset(*file.getDataset());
    if (written.bad())
        return refused("object", written);
    // Saved as the data set's own transfer syntax, which a new one has not.
    const OFCondition represented = file.getDataset()->chooseRepresentation(kTransferSyntax, nullptr);
    if (represented.bad())
        return refused("transfer syntax", represented);
    file.getDataset()->updateOriginalXfer();
    // Set before the save, so the name is in the outcome even when saving fails, and the error
    // text can use it.
    outcome.fileName = "000_" + uids.instanceUid(0) + ".dcm";
    const OutputStatus saved = saveWholeFile(file, outputFolder, outcome.fileName);
    if (!saved)
        return SegmentationStatus::failed(SegmentationFailure::SaveFailed,
                                          "Error writing " + outcome.fileName + ": " + saved.reason());
    return SegmentationStatus::done();
}

}  // namespace slicegraft
