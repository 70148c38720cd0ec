#!/usr/bin/python3
"""NIfTI volumes for the header-placement tests, made and checked with nibabel.

    nifti_volumes.py reorient IN OUT CODES
        Re-saves IN with its axes in the orientation CODES (such as LAS or PSR):
        the very elements, turned, with IN's element type, scl_slope and
        scl_inter, and the affine turned with them (sform and qform). An OUT
        that ends in .hdr is a NIfTI-1 pair (magic ni1).
    nifti_volumes.py from-analyze IN.img OUT [VX VY VZ]
        The elements of an Analyze pair as a NIfTI-1 file; with VX VY VZ,
        without sform or qform (codes 0) and with that pixdim.
    nifti_volumes.py resample IN OUT VX VY VZ SX SY SZ I J K
        Resamples IN by nearest neighbour onto a grid whose axes run as IN's,
        with steps of VX VY VZ mm, its first voxel moved by SX SY SZ mm (RAS),
        covering IN; then voxel (I, J, K) becomes a marker above every other
        value. float32 elements.
    nifti_volumes.py index-volume OUT NX NY NZ A11 A12 A13 A14 ... A34
        An int16 volume of NX x NY x NZ voxels with the RAS affine of those
        three rows (sform and qform): voxel (a, b, c) holds a + 10 b + 100 c,
        but voxel (0, 1, 0) 2048, so that the map onto 0..2048 keeps every
        value as it is.
    nifti_volumes.py volume-series OUT NX NY NZ COUNT FIRST A11 A12 A13 A14 ... A34
        COUNT int16 volumes of NX x NY x NZ voxels with the RAS affine of those
        three rows (sform and qform), numbered from FIRST: voxel (a, b, c) of
        volume v holds a + 10 b + 100 c + 1000 v. One volume makes a 3-D file;
        an OUT that ends in .img, an Analyze 7.5 pair (no affine).
    nifti_volumes.py check-marker VOLUME PIXELS
        Every line "x y z" of PIXELS (LPS mm: the centres of the output pixels
        that hold the marker) must lie nearest to VOLUME's marker voxel, its
        largest value: within half a voxel step (plus 0.01) along each axis.
    nifti_volumes.py check-grid BACK EXPECTED
        BACK, dcm2niix's volume of the program's output, must have EXPECTED's
        affine (within 0.001, mm and cosines times steps), and the largest
        value of each (the marker) must lie at one world position (0.01 mm).
"""
import gzip
import sys

import nibabel as nib
import numpy as np
from nibabel import processing
from nibabel.orientations import apply_orientation, axcodes2ornt, inv_ornt_aff, io_orientation, ornt_transform

AFFINE_TOLERANCE = 1e-3
POSITION_TOLERANCE_MM = 0.01


def patch_fields(path, fields):
    """Writes (field, index, value) triples into a saved file's header bytes,
    which nibabel would otherwise set from the image as it saves it."""
    opener = gzip.open if path.endswith('.gz') else open
    with opener(path, 'rb') as stream:
        data = bytearray(stream.read())
    header = nib.Nifti1Header.from_fileobj(nib.openers.ImageOpener(path))
    for field, index, value in fields:
        field_type, offset = header.structarr.dtype.fields[field][:2]
        element = field_type.base
        offset += index * element.itemsize
        data[offset:offset + element.itemsize] = np.array(value).astype(element).tobytes()
    with opener(path, 'wb') as stream:
        stream.write(bytes(data))


def reorient(source, target, codes):
    image = nib.load(source)
    raw = np.asanyarray(image.dataobj.get_unscaled())
    turn = ornt_transform(io_orientation(image.affine), axcodes2ornt(tuple(codes)))
    turned = apply_orientation(raw, turn)
    affine = image.affine @ inv_ornt_aff(turn, raw.shape)
    image_class = nib.Nifti1Pair if target.endswith('.hdr') else nib.Nifti1Image
    out = image_class(turned, affine)
    out.set_data_dtype(raw.dtype)
    out.set_sform(affine, code=1)
    out.set_qform(affine, code=1)
    nib.save(out, target)
    slope, inter = image.dataobj.slope, image.dataobj.inter
    patch_fields(target, [('scl_slope', 0, slope), ('scl_inter', 0, inter)])
    assert np.array_equal(np.asanyarray(nib.load(target).dataobj.get_unscaled()), turned)


def from_analyze(source, target, pixdim):
    image = nib.load(source)
    data = np.asanyarray(image.dataobj)
    data = data.reshape(data.shape[:3], order='F')
    out = nib.Nifti1Image(data, np.eye(4))
    out.set_data_dtype(data.dtype)
    nib.save(out, target)
    if pixdim:
        patch_fields(target, [('sform_code', 0, 0), ('qform_code', 0, 0)] +
                     [('pixdim', k + 1, size) for k, size in enumerate(pixdim)])


def resample(source, target, steps, shift, marker):
    image = nib.load(source)
    zooms = np.array(image.header.get_zooms()[:3], dtype=np.float64)
    directions = image.affine[:3, :3] / zooms
    affine = np.eye(4)
    affine[:3, :3] = directions * np.array(steps)
    affine[:3, 3] = image.affine[:3, 3] + np.array(shift)
    shape = tuple(int(np.ceil(n * z / s)) for n, z, s in zip(image.shape[:3], zooms, steps))
    resampled = processing.resample_from_to(image, (shape, affine), order=0)
    data = np.asarray(resampled.dataobj, dtype=np.float32)
    data[tuple(marker)] = data.max() + 100.0
    out = nib.Nifti1Image(data, affine)
    out.set_sform(affine, code=1)
    out.set_qform(affine, code=1)
    nib.save(out, target)


def index_volume(target, shape, rows):
    a, b, c = np.meshgrid(*(np.arange(n) for n in shape), indexing='ij')
    data = (a + 10 * b + 100 * c).astype(np.int16)
    data[0, 1, 0] = 2048
    affine = np.eye(4)
    affine[:3, :] = np.array(rows).reshape(3, 4)
    out = nib.Nifti1Image(data, affine)
    out.set_sform(affine, code=1)
    out.set_qform(affine, code=1)
    nib.save(out, target)


def volume_series(target, shape, count, first, rows):
    a, b, c = np.meshgrid(*(np.arange(n) for n in shape), indexing='ij')
    volumes = [(a + 10 * b + 100 * c + 1000 * v).astype(np.int16) for v in range(first, first + count)]
    data = volumes[0] if count == 1 else np.stack(volumes, axis=-1)
    affine = np.eye(4)
    affine[:3, :] = np.array(rows).reshape(3, 4)
    if target.endswith('.img'):
        nib.save(nib.AnalyzeImage(data, affine), target)
        return
    out = nib.Nifti1Image(data, affine)
    out.set_sform(affine, code=1)
    out.set_qform(affine, code=1)
    nib.save(out, target)


def marker_position(image):
    data = np.asanyarray(image.dataobj.get_unscaled())
    while data.ndim > 3:
        data = data[..., 0]
    index = np.unravel_index(np.argmax(data), data.shape)
    return index, image.affine @ np.array([index[0], index[1], index[2], 1.0])


def check_marker(volume_path, pixels_path):
    image = nib.load(volume_path)
    index, _ = marker_position(image)
    inverse = np.linalg.inv(image.affine)
    failures = 0
    for line in open(pixels_path):
        x, y, z = (float(v) for v in line.split())
        q = (inverse @ np.array([-x, -y, z, 1.0]))[:3]
        if np.max(np.abs(q - np.array(index))) > 0.5 + 0.01:
            print('pixel at %s mm lies at voxel coordinates %s, not nearest to the marker %s' % ((x, y, z), q, index))
            failures += 1
    return 1 if failures else 0


def check_grid(back_path, expected_path):
    back, expected = nib.load(back_path), nib.load(expected_path)
    failures = []
    if not np.allclose(back.affine, expected.affine, atol=AFFINE_TOLERANCE, rtol=0.0):
        failures.append('affine\n%s\nis not\n%s' % (back.affine, expected.affine))
    if back.shape[:3] != expected.shape[:3]:
        failures.append('shape %s is not %s' % (back.shape, expected.shape))
    back_index, back_world = marker_position(back)
    expected_index, expected_world = marker_position(expected)
    if np.max(np.abs(back_world - expected_world)) > POSITION_TOLERANCE_MM:
        failures.append('marker at voxel %s, %s mm; expected voxel %s, %s mm'
                        % (back_index, back_world[:3], expected_index, expected_world[:3]))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def main():
    command = sys.argv[1]
    if command == 'reorient':
        reorient(sys.argv[2], sys.argv[3], sys.argv[4])
        return 0
    if command == 'from-analyze':
        from_analyze(sys.argv[2], sys.argv[3], [float(v) for v in sys.argv[4:7]])
        return 0
    if command == 'resample':
        values = [float(v) for v in sys.argv[4:10]]
        resample(sys.argv[2], sys.argv[3], values[:3], values[3:], [int(v) for v in sys.argv[10:13]])
        return 0
    if command == 'index-volume':
        index_volume(sys.argv[2], [int(v) for v in sys.argv[3:6]], [float(v) for v in sys.argv[6:18]])
        return 0
    if command == 'volume-series':
        numbers = [int(v) for v in sys.argv[3:8]]
        volume_series(sys.argv[2], numbers[:3], numbers[3], numbers[4], [float(v) for v in sys.argv[8:20]])
        return 0
    if command == 'check-marker':
        return check_marker(sys.argv[2], sys.argv[3])
    if command == 'check-grid':
        return check_grid(sys.argv[2], sys.argv[3])
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main())
