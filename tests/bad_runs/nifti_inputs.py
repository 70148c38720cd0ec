#!/usr/bin/python3
"""NIfTI inputs of the bad-run table, written with nibabel.

    nifti_inputs.py PATH CASE

Writes the case's file at PATH. Every volume lies on the grid of the table's
standard reference (8 x 8 x 4 files: columns along +x, rows along +y, 1 mm
apart, files 2 mm apart from (-120, -110, 10) in LPS), stored as dcm2niix
stores it (rows from the last), unless the case says otherwise.

Cases: same_grid, truncated_gz, changed_byte_gz, cut_trailer_gz, members_gz,
tiny_slope, offset_past_end, dims_overflow, bad_magic, nan_sform, nan_qform,
qform_pixdim_zero, sheared, rgb24, too_wide (NIfTI-2, 70000 columns),
large_uint8 (512 x 512 x 128 zeros, 1 mm voxels, its slices along the files);
three_volumes (a 4-D file of three volumes, volume v the ramp plus 1000 v),
three_volumes_gz (the same, gzip), three_volumes_cut (cut one slice into its
second volume), three_volumes_cut_gz (the same, gzip), two_along_dim5 (dim[4]
1, dim[5] 2: two volumes, as a vector image stores its components).
"""
import gzip
import io
import sys
import zlib

import nibabel as nib
import numpy as np

SHAPE = (8, 8, 4)
# LPS voxel (a, b, c) = (-120 + a, -110 + 7 - b, 10 + 2 c); RAS negates x and y.
SAME_GRID = np.array([[-1.0, 0, 0, 120.0], [0, 1.0, 0, 103.0], [0, 0, 2.0, 10.0], [0, 0, 0, 1]])


def image_bytes(image):
    """The single file nibabel writes for the image."""
    stream = io.BytesIO()
    image.to_file_map({'image': nib.FileHolder(fileobj=stream), 'header': nib.FileHolder(fileobj=stream)})
    return bytearray(stream.getvalue())


def patch(body, header, field, value, index=0):
    field_type, offset = header.structarr.dtype.fields[field][:2]
    element = field_type.base
    offset += index * element.itemsize
    body[offset:offset + element.itemsize] = np.array(value).astype(element).tobytes()


def ramp(shape, dtype=np.int16):
    return (np.arange(int(np.prod(shape))) % 1000).reshape(shape, order='F').astype(dtype)


def standard(affine=SAME_GRID, shape=SHAPE, dtype=np.int16, image_class=nib.Nifti1Image):
    image = image_class(ramp(shape, dtype), affine)
    image.set_sform(affine, code=1)
    image.set_qform(affine, code=1)
    return image


def write(path, data):
    with open(path, 'wb') as out:
        out.write(bytes(data))


def main():
    path, case = sys.argv[1], sys.argv[2]
    image = standard()
    body = image_bytes(image)
    header = image.header
    if case == 'same_grid':
        write(path, body)
    elif case == 'truncated_gz':
        # Cut where the stream has given exactly 100 bytes of image data,
        # however zlib's compressor laid out its blocks.
        compressed = gzip.compress(bytes(body), compresslevel=0, mtime=0)
        wanted = int(nib.Nifti1Header.from_fileobj(io.BytesIO(bytes(body)))['vox_offset']) + 100
        cut = next(n for n in range(len(compressed))
                   if len(zlib.decompressobj(zlib.MAX_WBITS | 16).decompress(compressed[:n])) == wanted)
        write(path, compressed[:cut])
    elif case == 'changed_byte_gz':
        # 600 volumes stored uncompressed (level 0): one changed byte of the
        # first volume leaves the stream readable, and only the check sum at
        # its end, 300 kB on, tells.
        volumes = nib.Nifti1Image(np.repeat(ramp(SHAPE)[..., np.newaxis], 600, axis=3), SAME_GRID)
        volumes.set_sform(SAME_GRID, code=1)
        whole = bytes(image_bytes(volumes))
        compressed = bytearray(gzip.compress(whole, compresslevel=0, mtime=0))
        data_at = compressed.find(whole[:1000]) + int(volumes.header['vox_offset'])
        compressed[data_at + 20] ^= 0x65
        write(path, compressed)
    elif case == 'cut_trailer_gz':
        write(path, gzip.compress(bytes(body), mtime=0)[:-4])
    elif case == 'members_gz':
        # Three members, as `cat a.gz b.gz c.gz` makes them.
        write(path, b''.join(gzip.compress(bytes(part), mtime=0) for part in (body[:300], body[300:600], body[600:])))
    elif case == 'tiny_slope':
        # Elements 0..3 scaled by 1e-40 (in float32 71362 * 2^-149): a span
        # far below what single precision can map.
        write(path, image_bytes(nib.Nifti1Image(ramp(SHAPE) % 4, SAME_GRID, standard().header)))
        tiny = bytearray(open(path, 'rb').read())
        patch(tiny, header, 'scl_slope', 1e-40)
        patch(tiny, header, 'scl_inter', 0.0)
        write(path, tiny)
    elif case == 'offset_past_end':
        patch(body, header, 'vox_offset', 100000.0)
        write(path, body)
    elif case == 'dims_overflow':
        for index, size in enumerate([3, 32767, 32767, 32767]):
            patch(body, header, 'dim', size, index)
        write(path, body)
    elif case == 'bad_magic':
        patch(body, header, 'magic', b'xyz')
        write(path, body)
    elif case == 'nan_sform':
        patch(body, header, 'srow_x', float('nan'), 1)
        write(path, body)
    elif case in ('nan_qform', 'qform_pixdim_zero'):
        # The qform alone places the volume.
        patch(body, header, 'sform_code', 0)
        if case == 'nan_qform':
            patch(body, header, 'qoffset_y', float('nan'))
        else:
            patch(body, header, 'pixdim', 0.0, 3)
        write(path, body)
    elif case == 'sheared':
        sheared = SAME_GRID.copy()
        sheared[0, 1] = 0.02
        write(path, image_bytes(standard(sheared)))
    elif case == 'rgb24':
        rgb = nib.Nifti1Header()
        rgb.set_data_shape(SHAPE)
        rgb.set_data_dtype(128)
        rgb.set_sform(SAME_GRID, code=1)
        stream = io.BytesIO()
        rgb.write_to(stream)
        write(path, stream.getvalue() + bytes(4 + 3 * int(np.prod(SHAPE))))
    elif case == 'too_wide':
        write(path, image_bytes(standard(np.diag([1.0, 1.0, 2.0, 1.0]), (70000, 2, 1), np.uint8, nib.Nifti2Image)))
    elif case == 'large_uint8':
        large = np.zeros((512, 512, 128), np.uint8)
        large[1:3, 1:3, :] = 200
        affine = np.diag([-1.0, -1.0, 2.0, 1.0])
        affine[:3, 3] = [125.0, 113.0, 8.0]
        out = nib.Nifti1Image(large, affine)
        out.set_sform(affine, code=1)
        nib.save(out, path)
    elif case.startswith('three_volumes') or case == 'two_along_dim5':
        shape = SHAPE + ((1, 2) if case == 'two_along_dim5' else (3,))
        volumes = int(np.prod(shape[3:]))
        data = np.stack([ramp(SHAPE) + 1000 * v for v in range(volumes)], axis=-1).reshape(shape, order='F')
        series = nib.Nifti1Image(data, SAME_GRID)
        series.set_sform(SAME_GRID, code=1)
        series.set_qform(SAME_GRID, code=1)
        body = image_bytes(series)
        if case.startswith('three_volumes_cut'):
            volume_bytes = 2 * int(np.prod(SHAPE))
            offset = int(nib.Nifti1Header.from_fileobj(io.BytesIO(bytes(body)))['vox_offset'])
            del body[offset + volume_bytes + volume_bytes // SHAPE[2]:]
        write(path, gzip.compress(bytes(body), mtime=0) if case.endswith('_gz') else body)
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main())
