"""The conversions sent to the archive, and what the archive must show of each.

One row per conversion. A row names its volume, the program's options, the
attributes every output instance must show in the archive, and the pixel
checks: which of Orthanc's decoded images (stored or rescaled values) must
equal which expected values. A new option gets a row of its own (or a new
volume in VOLUMES); a new kind of expected values gets a PixelCheck. The
segmentation row (SEGMENTATION) has no pixel checks: its frames are checked
by what the archive counts and references.
"""
from dataclasses import dataclass, field
from typing import Callable, Dict, Tuple

import nibabel
import numpy
from pydicom.pixel_data_handlers.util import apply_modality_lut

# The reference series: a CT with a scanner's full header and a rescale, which
# names its pixel values and file count.
REFERENCE = ("--modality", "CT", "--realistic", "--rows", "48", "--columns", "64", "--slices", "24",
             "--spacing", "0.7", "0.6", "--thickness", "1.25", "--slice-spacing", "1.25",
             "--pixel-value-attributes", "--images-in-acquisition")

# The volumes, by name: the generator's analyze options.
VOLUMES = {
    # Same geometry: the reference's columns, rows and slice count.
    "same": ("--dims", "64", "48", "24", "--datatype", "4", "--pattern", "ramp"),
    # Resliced: another size, float voxels.
    "other": ("--dims", "40", "36", "16", "--datatype", "16", "--pattern", "ramp"),
    # A registered CT in Hounsfield units (-1024 to 709) and a label map (0 to
    # 5), of either size.
    "hu": ("--dims", "64", "48", "24", "--datatype", "4", "--pattern", "hu"),
    "hu-other": ("--dims", "40", "36", "16", "--datatype", "4", "--pattern", "hu"),
    "labels": ("--dims", "64", "48", "24", "--datatype", "2", "--pattern", "labels"),
    "labels-other": ("--dims", "40", "36", "16", "--datatype", "2", "--pattern", "labels"),
}

# An attribute's expected value that is the reference instance's own, as the
# archive shows it.
FROM_REFERENCE = object()


@dataclass(frozen=True)
class FromFiles:
    """An attribute's expected value that depends on the file:
    expected(dataset, outputs, references) with the pydicom datasets of the
    output file, of every output file of its row and of every reference file,
    as the archive shows it (Orthanc's simplified tags)."""
    expected: Callable


@dataclass(frozen=True)
class PixelCheck:
    """Orthanc's decoded image of an instance (/instances/{id}/numpy?rescale=)
    must equal expected(dataset, volume): the values, as a rows x columns
    array, that the output file (its pydicom dataset) must hold, given the
    path of the row's Analyze image file."""
    name: str
    rescale: bool
    expected: Callable


# The stored values our program wrote.
STORED_VALUES = PixelCheck("stored values", False, lambda dataset, _volume: dataset.pixel_array)
# The values after the file's own rescale, as a viewer shows them.
RESCALED_VALUES = PixelCheck("rescaled values", True,
                             lambda dataset, _volume: apply_modality_lut(dataset.pixel_array, dataset))



def _volume_slice(mode, dataset, volume):
    """The volume's values that the output file holds, rows x columns: same
    geometry keeps the file's slice as it is; resliced takes slice Z-1-index
    with its rows and columns reversed."""
    data = numpy.asarray(nibabel.load(volume).dataobj, dtype=numpy.float64)
    index = int(dataset.InstanceNumber) - 1
    if mode == "same":
        return data[:, :, index].T
    return data[::-1, ::-1, data.shape[2] - 1 - index].T


def volume_values(mode):
    """The values after the file's own rescale are the volume's own
    (--keep-values of whole numbers that fit 16 bits: exactly)."""
    return PixelCheck("volume values", True, lambda dataset, volume: _volume_slice(mode, dataset, volume))


# What the archive shows of every output series without options: the
# reference's own description, number and image type.
KEPT_FROM_REFERENCE = {
    "SeriesDescription": FROM_REFERENCE,
    "SeriesNumber": FROM_REFERENCE,
    "ImageType": FROM_REFERENCE,
}


def _position(dataset):
    return tuple(round(float(v), 6) for v in dataset.ImagePositionPatient)


def _pixel_range(datasets):
    return (str(min(int(d.pixel_array.min()) for d in datasets)),
            str(max(int(d.pixel_array.max()) for d in datasets)))


# What every output file shows of its pixels: its own range, and its series'.
WRITTEN_PIXEL_VALUES = {
    "SmallestImagePixelValue": FromFiles(lambda dataset, _outputs, _references: _pixel_range([dataset])[0]),
    "LargestImagePixelValue": FromFiles(lambda dataset, _outputs, _references: _pixel_range([dataset])[1]),
    "SmallestPixelValueInSeries": FromFiles(lambda _dataset, outputs, _references: _pixel_range(outputs)[0]),
    "LargestPixelValueInSeries": FromFiles(lambda _dataset, outputs, _references: _pixel_range(outputs)[1]),
}


def _source_item(reference):
    return [{"ReferencedSOPClassUID": str(reference.SOPClassUID),
             "ReferencedSOPInstanceUID": str(reference.SOPInstanceUID)}]


# The reference instance a same-geometry file was grafted into lies where it lies.
GRAFTED_INTO = FromFiles(lambda dataset, _outputs, references: _source_item(
    next(r for r in references if _position(r) == _position(dataset))))
# A resliced file names the template: the first file of the series order.
TEMPLATE = FromFiles(lambda _dataset, _outputs, references: _source_item(
    min(references, key=lambda r: float(r.SliceLocation))))

UID_ROOT = "1.2.826.0.1.3680043.10.99"
DESCRIBED_OPTIONS = ("--series-description", "Registered CT", "--series-number", "901", "--derived",
                     "--uid-root", UID_ROOT)


def described(mode, volume, source):
    """What a series made with DESCRIBED_OPTIONS shows: the ramp volumes hold
    0 to 100."""
    return {
        "SeriesDescription": "Registered CT",
        "SeriesNumber": "901",
        "ImageType": "DERIVED\\SECONDARY\\AXIAL",
        "DerivationDescription": "Pixel data replaced by slicegraft from the volume %s.img in %s mode; values 0 to "
                                 "100 mapped linearly onto 0 to 2048." % (volume, mode),
        "SourceImageSequence": source,
        "SeriesInstanceUID": FromFiles(lambda dataset, _outputs, _references: str(dataset.SeriesInstanceUID)
                                       if str(dataset.SeriesInstanceUID).startswith(UID_ROOT + ".") else None),
        **WRITTEN_PIXEL_VALUES,
    }


@dataclass(frozen=True)
class Conversion:
    name: str                       # also the output folder's name
    volume: str                     # a key of VOLUMES
    options: Tuple[str, ...] = ()   # the program's options besides -R, -S, -o
    # Attribute keyword -> the value every output instance shows in the archive
    # (Orthanc's simplified tags: multiple values joined by a backslash).
    shown: Dict[str, object] = field(default_factory=lambda: dict(KEPT_FROM_REFERENCE, **WRITTEN_PIXEL_VALUES))
    pixels: Tuple[PixelCheck, ...] = (STORED_VALUES, RESCALED_VALUES)


# What a series of kept whole numbers shows besides the reference's own.
KEPT_EXACTLY = dict(KEPT_FROM_REFERENCE, RescaleSlope="1", RescaleIntercept="0", **WRITTEN_PIXEL_VALUES)
RESLICED = ("-x0.9", "-y0.8", "-z1.875")


def kept(name, volume, options, mode):
    return Conversion(name, volume, options + ("--keep-values",), KEPT_EXACTLY,
                      (STORED_VALUES, RESCALED_VALUES, volume_values(mode)))


SEGMENTATION_STORAGE = "1.2.840.10008.5.1.4.1.1.66.4"
# The label table of the segmentation row, written beside the volumes: names
# for three of the labels volume's five labels, the others keep the default.
LABEL_TABLE_FILE = "labels.tsv"
LABEL_TABLE = "1\tLiver\t255,0,0\n2\tKidney\n5\tLesion\t\tMANUAL\n"
SEGMENT_LABELS = ["Liver", "Kidney", "Segment 3", "Segment 4", "Lesion"]
# The labels volume, (x/4 + y/4 + z) % 6 on 64 x 48 x 24 voxels, holds every
# label 1 to 5 on every slice (x/4 + y/4 runs from 0 to 26): 5 x 24 frames.
SEGMENTATION_FRAMES = 120


@dataclass(frozen=True)
class Segmentation(Conversion):
    """A --segmentation run: one Segmentation object, no pixel checks."""
    pixels: Tuple[PixelCheck, ...] = ()
    segment_labels: Tuple[str, ...] = ()
    frames: int = 0


# A Segmentation object of the labels volume on the reference's grid: a new
# series of the reference's study, its frames on the reference's files.
SEGMENTATION = Segmentation(
    "same-geometry-segmentation", "labels", ("--segmentation", "--segment-labels", LABEL_TABLE_FILE),
    {
        "SOPClassUID": SEGMENTATION_STORAGE,
        "Modality": "SEG",
        "PatientID": FROM_REFERENCE,
        "StudyInstanceUID": FROM_REFERENCE,
        "FrameOfReferenceUID": FROM_REFERENCE,
        "SeriesNumber": FROM_REFERENCE,
        "SeriesDescription": "Segmentation",
        "ContentLabel": "SEGMENTATION",
        "NumberOfFrames": str(SEGMENTATION_FRAMES),
        "Rows": "48",
        "Columns": "64",
    },
    segment_labels=tuple(SEGMENT_LABELS), frames=SEGMENTATION_FRAMES)

CONVERSIONS = (
    Conversion("same-geometry", "same"),
    Conversion("resliced", "other", ("-x0.9", "-y0.8", "-z1.875")),
    Conversion("same-geometry-described", "same", DESCRIBED_OPTIONS,
               described("same-geometry", "same", GRAFTED_INTO)),
    Conversion("resliced-described", "other", ("-x0.9", "-y0.8", "-z1.875") + DESCRIBED_OPTIONS,
               dict(described("resliced", "other", TEMPLATE), ImagesInAcquisition="16")),
    kept("same-geometry-hu-kept", "hu", (), "same"),
    kept("resliced-hu-kept", "hu-other", RESLICED, "resliced"),
    kept("same-geometry-labels-kept", "labels", (), "same"),
    kept("resliced-labels-kept", "labels-other", RESLICED, "resliced"),
    Conversion("same-geometry-hu-kept-described", "hu", DESCRIBED_OPTIONS + ("--keep-values",),
               dict(described("same-geometry", "hu", GRAFTED_INTO), RescaleSlope="1", RescaleIntercept="0",
                    DerivationDescription="Pixel data replaced by slicegraft from the volume hu.img in same-geometry "
                                          "mode; values -1024 to 709 stored as they are (rescale slope 1, "
                                          "intercept 0)."),
               (STORED_VALUES, RESCALED_VALUES, volume_values("same"))),
    SEGMENTATION,
)
