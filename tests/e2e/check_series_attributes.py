#!/usr/bin/python3
"""Checks, with pydicom, the series attributes of one output series.

Usage: check_series_attributes.py REFERENCE_DIR OUTPUT_DIR same|resliced [options]
  --description TEXT   every file's Series Description
  --number N           every file's Series Number
  --derived VOLUME     Image Type, Derivation Description (naming VOLUME, the
                       volume's file name) and Source Image Sequence
  --uid-root ROOT      Series and SOP Instance UIDs under ROOT
Without an option the file must show the reference's value (or its absence).
Always: the pixel value attributes that the reference holds describe the
written pixels, with the VR of the pixel representation; in resliced mode
Spacing Between Slices, Images in Acquisition and, for a normal mostly across
z, Slice Location as the position along the normal.
Prints every fault and exits 1 when there is one.
"""
import argparse
import os
import re
import sys

import numpy
import pydicom

POSITION_TOLERANCE_MM = 1e-6
FAULTS = []

IMAGE_VALUES = ("SmallestImagePixelValue", "LargestImagePixelValue")
SERIES_VALUES = ("SmallestPixelValueInSeries", "LargestPixelValueInSeries")
MODE_WORDS = {"same": "same-geometry", "resliced": "resliced"}


def fault(path, text):
    FAULTS.append("%s: %s" % (os.path.basename(path), text))


def read_folder(folder):
    return [(os.path.join(folder, name), pydicom.dcmread(os.path.join(folder, name)))
            for name in sorted(os.listdir(folder))]


def normal_of(dataset):
    o = [float(v) for v in dataset.ImageOrientationPatient]
    return numpy.cross(o[:3], o[3:])


def position_of(dataset):
    return numpy.array([float(v) for v in dataset.ImagePositionPatient])


def source_of(mode, dataset, references):
    """The reference dataset the output file must name as its source."""
    if mode == "resliced":
        return min((r for _, r in references), key=lambda r: float(r.SliceLocation))
    position = position_of(dataset)
    matches = [r for _, r in references
               if numpy.allclose(position_of(r), position, atol=POSITION_TOLERANCE_MM)]
    return matches[0] if len(matches) == 1 else None


def check_kept_or_set(path, dataset, reference, keyword, expected):
    shown = dataset.get(keyword)
    if expected is None:
        want = reference.get(keyword)
    else:
        want = expected
    if str(shown) != str(want):
        fault(path, "%s is %r, not %r" % (keyword, shown, want))


def check_derived(path, dataset, reference, source, volume, mode):
    values = list(reference.ImageType)
    want = ["DERIVED", "SECONDARY"] + [v for v in values[2:] if v != "MOSAIC"]
    if list(dataset.ImageType) != want:
        fault(path, "ImageType is %s, not %s" % (list(dataset.ImageType), want))
    description = str(dataset.get("DerivationDescription", ""))
    pattern = (r"Pixel data replaced by slicegraft from the volume %s"
               r"(, resampled \(nearest neighbour\) to the reference's size,)? in %s mode; "
               r"values \S+ to \S+ mapped linearly onto 0 to 2048\.$" % (re.escape(volume), MODE_WORDS[mode]))
    if not re.match(pattern, description):
        fault(path, "DerivationDescription %r" % description)
    items = dataset.get("SourceImageSequence")
    if source is None or items is None or len(items) != 1:
        fault(path, "SourceImageSequence %r does not name one source" % items)
        return
    if (items[0].ReferencedSOPClassUID, items[0].ReferencedSOPInstanceUID) != (source.SOPClassUID,
                                                                               source.SOPInstanceUID):
        fault(path, "SourceImageSequence names %s, not %s" % (items[0].ReferencedSOPInstanceUID,
                                                            source.SOPInstanceUID))


def check_uid_root(path, dataset, root):
    series = str(dataset.SeriesInstanceUID)
    instance = str(dataset.SOPInstanceUID)
    if not re.match(re.escape(root) + r"\.(0|[1-9][0-9]*)$", series):
        fault(path, "Series Instance UID %s is not ROOT.RUN" % series)
    if instance != "%s.%d" % (series, int(dataset.InstanceNumber)):
        fault(path, "SOP Instance UID %s is not ROOT.RUN.<instance number>" % instance)
    if str(dataset.file_meta.MediaStorageSOPInstanceUID) != instance:
        fault(path, "the meta header names another instance")
    for uid in (series, instance):
        if len(uid) > 64:
            fault(path, "UID %s is longer than 64 characters" % uid)


def check_pixel_values(path, dataset, reference, keywords, smallest, largest):
    vr = "SS" if int(dataset.PixelRepresentation) == 1 else "US"
    for keyword, want in zip(keywords, (smallest, largest)):
        if keyword not in reference:
            if keyword in dataset:
                fault(path, "%s added" % keyword)
            continue
        element = dataset[keyword]
        if element.VR != vr or int(element.value) != int(want):
            fault(path, "%s is %s %s, not %s %d" % (keyword, element.VR, element.value, vr, want))


def check_resliced_geometry(path, dataset, outputs, template):
    if "SpacingBetweenSlices" in template and len(outputs) > 1:
        step = numpy.linalg.norm(position_of(outputs[1][1]) - position_of(outputs[0][1]))
        if abs(float(dataset.SpacingBetweenSlices) - step) > 1e-5:
            fault(path, "SpacingBetweenSlices %s, slices %.6f apart" % (dataset.SpacingBetweenSlices, step))
    if "ImagesInAcquisition" in template and int(dataset.ImagesInAcquisition) != len(outputs):
        fault(path, "ImagesInAcquisition %s of %d files" % (dataset.ImagesInAcquisition, len(outputs)))
    normal = normal_of(dataset)
    if abs(normal[2]) < 0.5:
        along = float(numpy.dot(position_of(dataset), normal))
        if abs(float(dataset.SliceLocation) - along) > 1e-4:
            fault(path, "SliceLocation %s, position along the normal %.6f" % (dataset.SliceLocation, along))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("reference")
    parser.add_argument("output")
    parser.add_argument("mode", choices=sorted(MODE_WORDS))
    parser.add_argument("--description")
    parser.add_argument("--number")
    parser.add_argument("--derived", metavar="VOLUME")
    parser.add_argument("--uid-root")
    arguments = parser.parse_args()

    references = read_folder(arguments.reference)
    outputs = read_folder(arguments.output)
    if not outputs:
        print("no output files")
        return 1
    template = source_of("resliced", None, references)
    arrays = [d.pixel_array for _, d in outputs]
    series_smallest = min(int(a.min()) for a in arrays)
    series_largest = max(int(a.max()) for a in arrays)
    for (path, dataset), pixels in zip(outputs, arrays):
        source = source_of(arguments.mode, dataset, references)
        reference = template if arguments.mode == "resliced" else source
        if reference is None:
            fault(path, "no reference file lies at its position")
            continue
        check_kept_or_set(path, dataset, reference, "SeriesDescription", arguments.description)
        check_kept_or_set(path, dataset, reference, "SeriesNumber", arguments.number)
        if arguments.derived:
            check_derived(path, dataset, reference, source, arguments.derived, arguments.mode)
        else:
            for keyword in ("ImageType", "DerivationDescription", "SourceImageSequence"):
                check_kept_or_set(path, dataset, reference, keyword, None)
        if arguments.uid_root:
            check_uid_root(path, dataset, arguments.uid_root)
        check_pixel_values(path, dataset, reference, IMAGE_VALUES, pixels.min(), pixels.max())
        check_pixel_values(path, dataset, reference, SERIES_VALUES, series_smallest, series_largest)
        if arguments.mode == "resliced":
            check_resliced_geometry(path, dataset, outputs, template)
    for line in FAULTS:
        print(line)
    return 1 if FAULTS else 0


if __name__ == "__main__":
    sys.exit(main())
