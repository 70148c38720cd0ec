#!/usr/bin/python3
"""Checks a NIfTI volume that dcm2niix made from an output series.

Usage: compare_nifti.py VOLUME.nii EXPECTED.txt [REFERENCE.nii]

EXPECTED.txt holds one line per pixel value: "value x y z", the patient (LPS)
position in millimetres at which that value must lie. Every voxel of the NIfTI
volume must hold one of the listed values, at the listed position (0.01 mm), and
every listed value must be found. With REFERENCE.nii (dcm2niix's volume of the
reference series), both volumes must also share one affine.
"""
import sys

import nibabel
import numpy

TOLERANCE_MM = 0.01


def main():
    image = nibabel.load(sys.argv[1])
    # The stored values: dcm2niix carries a CT rescale into the header's
    # scaling, which nibabel would otherwise apply.
    data = numpy.asarray(image.dataobj.get_unscaled())
    while data.ndim > 3 and data.shape[-1] == 1:
        data = data[..., 0]
    expected = {}
    with open(sys.argv[2]) as lines:
        for line in lines:
            value, x, y, z = line.split()
            expected[int(value)] = numpy.array([float(x), float(y), float(z)])

    seen = set()
    failures = 0
    for index in numpy.ndindex(data.shape):
        value = int(round(float(data[index])))
        ras = image.affine @ numpy.array([index[0], index[1], index[2], 1.0])
        lps = numpy.array([-ras[0], -ras[1], ras[2]])
        if value not in expected:
            failures += 1
            if failures < 5:
                print("voxel %s holds %d, which no output pixel holds" % (index, value))
            continue
        seen.add(value)
        if numpy.max(numpy.abs(lps - expected[value])) > TOLERANCE_MM:
            failures += 1
            if failures < 5:
                print("value %d at %s, expected at %s" % (value, lps, expected[value]))
    missing = set(expected) - seen
    if missing:
        print("%d values not found, e.g. %d" % (len(missing), min(missing)))
        failures += 1
    if len(sys.argv) > 3:
        reference = nibabel.load(sys.argv[3])
        if not numpy.allclose(reference.affine, image.affine, atol=1e-4):
            print("affine %s differs from the reference's %s" % (image.affine, reference.affine))
            failures += 1
    if failures:
        print("%d mismatches" % failures)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
