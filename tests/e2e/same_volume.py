#!/usr/bin/python3
"""Checks that two NIfTI volumes hold the same voxels in the same place.

Usage: same_volume.py A.nii B.nii [SHAPE]

The stored values and the shapes must be equal and the affines agree to
1e-6 mm. With SHAPE ("6x5x3"), both volumes must have that shape: dcm2niix
reads a series as 3-D only when it sees no mosaic in it.
"""
import sys

import nibabel
import numpy


def volume(path):
    image = nibabel.load(path)
    return numpy.asarray(image.dataobj.get_unscaled()), image.affine


def main():
    (a, affine_a), (b, affine_b) = volume(sys.argv[1]), volume(sys.argv[2])
    if len(sys.argv) > 3:
        shape = tuple(int(n) for n in sys.argv[3].split("x"))
        for name, data in ((sys.argv[1], a), (sys.argv[2], b)):
            if data.shape != shape:
                print("%s has shape %s, not %s" % (name, data.shape, shape))
                return 1
    if a.shape != b.shape:
        print("shapes %s and %s differ" % (a.shape, b.shape))
        return 1
    if not numpy.array_equal(a, b):
        print("%d voxels differ" % int(numpy.count_nonzero(a != b)))
        return 1
    if not numpy.allclose(affine_a, affine_b, atol=1e-6):
        print("affines differ:\n%s\n%s" % (affine_a, affine_b))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
