#!/usr/bin/python3
"""Checks that an output series of --keep-values holds the volume's values.

Usage: check_kept_values.py VOLUME.img OUTPUT_DIR same|resliced [--exact] [--described] [--nifti NII]

pydicom reads every file back through its own modality LUT (Rescale Slope and
Intercept): each finite voxel must come back within half a step (slope / 2),
exactly with --exact (slope 1, intercept 0); a NaN or -infinity voxel as the
least finite value, +infinity as the greatest. The file says what it holds:
Rescale Slope and Intercept of at most 16 characters, Pixel Representation 1
exactly where a stored pixel lies below 0, stored pixels within Bits Stored,
the pixel value attributes where they are, no Modality LUT Sequence; with
--described, a Derivation Description that names the rescale written.
With --nifti, dcm2niix's volume of the output (its scaling applied by
nibabel) must hold, at every voxel's position, the value of the output pixel
that lies there, within half a step and the single precision of the NIfTI
scaling.
Prints every fault and exits 1 when there is one.
"""
import argparse
import os
import sys

import nibabel
import numpy
import pydicom
from pydicom.pixel_data_handlers.util import apply_modality_lut

POSITION_TOLERANCE_MM = 0.01
MAX_DS_LENGTH = 16
FAULTS = []


def fault(text):
    FAULTS.append(text)


def expected_image(volume, mode, index):
    """The volume's values that output file index (from 0) holds: same
    geometry keeps slice index as it is; resliced takes slice Z-1-index with
    its rows and columns reversed."""
    if mode == "same":
        return volume[:, :, index].T
    return volume[::-1, ::-1, volume.shape[2] - 1 - index].T


def stand_ins(expected, finite):
    """The expected values with NaN and -infinity as the least finite value
    and +infinity as the greatest."""
    low, high = float(finite.min()), float(finite.max())
    out = numpy.where(numpy.isnan(expected) | (expected == -numpy.inf), low, expected)
    return numpy.where(out == numpy.inf, high, out)


def ds_text(dataset, keyword):
    """The DS text as the file holds it, less its padding; None without it."""
    raw = dataset.get_item(keyword)
    if raw is None:
        return None
    value = raw.value
    if isinstance(value, bytes):
        return value.decode("ascii").strip()
    original = getattr(value, "original_string", None)
    return (original if original is not None else str(value)).strip()


def check_file(name, dataset, expected, exact):
    for keyword in ("RescaleSlope", "RescaleIntercept"):
        text = ds_text(dataset, keyword)
        if text is None:
            fault("%s: no %s" % (name, keyword))
            return None, None
        if len(text) > MAX_DS_LENGTH:
            fault("%s: %s %r is longer than 16 characters" % (name, keyword, text))
    slope = float(dataset.RescaleSlope)
    if exact and (float(dataset.RescaleSlope) != 1 or float(dataset.RescaleIntercept) != 0):
        fault("%s: rescale %s, %s where the values are stored as they are"
              % (name, dataset.RescaleSlope, dataset.RescaleIntercept))
    stored = dataset.pixel_array
    if "ModalityLUTSequence" in dataset:
        fault("%s: a Modality LUT Sequence stays" % name)
    signed = int(dataset.PixelRepresentation) == 1
    if signed != bool(stored.min() < 0):
        fault("%s: Pixel Representation %d for pixels %d to %d"
              % (name, int(dataset.PixelRepresentation), stored.min(), stored.max()))
    bits = int(dataset.BitsStored)
    low, high = (-(1 << (bits - 1)), (1 << (bits - 1)) - 1) if signed else (0, (1 << bits) - 1)
    if stored.min() < low or stored.max() > high or int(dataset.HighBit) != bits - 1:
        fault("%s: pixels %d to %d beyond %d stored bits" % (name, stored.min(), stored.max(), bits))
    for keyword, want in (("SmallestImagePixelValue", stored.min()), ("LargestImagePixelValue", stored.max())):
        if keyword in dataset and (int(dataset[keyword].value) != int(want) or dataset[keyword].VR != (
                "SS" if signed else "US")):
            fault("%s: %s %s %s for pixels %d to %d" % (name, keyword, dataset[keyword].VR, dataset[keyword].value,
                                                        stored.min(), stored.max()))
    read = apply_modality_lut(stored, dataset).astype(numpy.float64)
    tolerance = 0.0 if exact else slope / 2 * (1 + 1e-9)
    error = numpy.abs(read - expected)
    if error.max() > tolerance:
        where = numpy.unravel_index(int(error.argmax()), error.shape)
        fault("%s: pixel %s reads %r, the volume holds %r (tolerance %g)"
              % (name, where, read[where], expected[where], tolerance))
    return read, slope


def check_description(name, dataset, exact):
    description = str(dataset.get("DerivationDescription", ""))
    if exact:
        want = "stored as they are (rescale slope 1, intercept 0)"
    else:
        want = "with rescale slope %s and intercept %s, largest error " % (
            ds_text(dataset, "RescaleSlope"), ds_text(dataset, "RescaleIntercept"))
    if want not in description:
        fault("%s: Derivation Description %r does not say %r" % (name, description, want))


def pixel_positions(dataset):
    """The LPS position of every pixel of a file, rows x columns x 3."""
    position = numpy.array([float(v) for v in dataset.ImagePositionPatient])
    orientation = [float(v) for v in dataset.ImageOrientationPatient]
    row_step, column_step = (float(v) for v in dataset.PixelSpacing)
    rows, columns = numpy.mgrid[0:int(dataset.Rows), 0:int(dataset.Columns)]
    return (position + columns[..., None] * column_step * numpy.array(orientation[:3])
            + rows[..., None] * row_step * numpy.array(orientation[3:]))


def check_nifti(path, datasets, reads, tolerance):
    image = nibabel.load(path)
    data = numpy.asarray(image.get_fdata(dtype=numpy.float64))
    while data.ndim > 3 and data.shape[-1] == 1:
        data = data[..., 0]
    positions = numpy.concatenate([pixel_positions(d).reshape(-1, 3) for d in datasets])
    values = numpy.concatenate([r.reshape(-1) for r in reads])
    if data.size != values.size:
        fault("%s holds %d voxels, the series %d pixels" % (path, data.size, values.size))
        return
    indices = numpy.indices(data.shape).reshape(3, -1).T
    ras = (image.affine @ numpy.c_[indices, numpy.ones(len(indices))].T).T[:, :3]
    lps = ras * numpy.array([-1.0, -1.0, 1.0])
    # Each voxel's pixel: the nearest pixel position, which must lie within
    # the tolerance.
    order = numpy.lexsort(numpy.round(positions / POSITION_TOLERANCE_MM).T)
    keys = {tuple(k): i for i, k in enumerate(numpy.round(positions[order] / POSITION_TOLERANCE_MM).astype(int))}
    worst = 0.0
    for voxel, where in zip(indices, numpy.round(lps / POSITION_TOLERANCE_MM).astype(int)):
        found = keys.get(tuple(where))
        if found is None:
            fault("%s: voxel %s lies at no pixel of the series" % (path, voxel.tolist()))
            return
        worst = max(worst, abs(float(data[tuple(voxel)]) - float(values[order[found]])))
    if worst > tolerance:
        fault("%s: a voxel differs from the pixel at its position by %g (tolerance %g)" % (path, worst, tolerance))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("volume")
    parser.add_argument("output")
    parser.add_argument("mode", choices=("same", "resliced"))
    parser.add_argument("--exact", action="store_true")
    parser.add_argument("--described", action="store_true")
    parser.add_argument("--nifti")
    arguments = parser.parse_args()

    volume = numpy.asarray(nibabel.load(arguments.volume).dataobj, dtype=numpy.float64)
    finite = volume[numpy.isfinite(volume)]
    names = sorted(os.listdir(arguments.output))
    datasets = sorted((pydicom.dcmread(os.path.join(arguments.output, n)) for n in names),
                      key=lambda d: int(d.InstanceNumber))
    if len(datasets) != volume.shape[2]:
        fault("%d files for %d slices" % (len(datasets), volume.shape[2]))
        return 1
    reads = []
    slopes = set()
    for index, dataset in enumerate(datasets):
        expected = stand_ins(expected_image(volume, arguments.mode, index), finite)
        read, slope = check_file("file %d" % index, dataset, expected, arguments.exact)
        if read is None:
            break
        if arguments.described:
            check_description("file %d" % index, dataset, arguments.exact)
        reads.append(read)
        slopes.add(slope)
    if len(slopes) > 1:
        fault("the files have different slopes: %s" % sorted(slopes))
    if arguments.nifti and not FAULTS:
        largest = float(numpy.abs(finite).max())
        # NIfTI scales in single precision.
        check_nifti(arguments.nifti, datasets, reads, max(slopes) / 2 + largest * 1e-6)
    for line in FAULTS:
        print(line)
    return 1 if FAULTS else 0


if __name__ == "__main__":
    sys.exit(main())
