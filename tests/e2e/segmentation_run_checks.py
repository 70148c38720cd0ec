#!/usr/bin/python3
"""--segmentation end to end: label maps made with nibabel on generated
reference series, the one Segmentation object read back with pydicom frame by
frame, each frame placed by its own position and orientation, and checked by
dciodvfy and the toolkit's own reader.

segmentation_run_checks.py CASE WORK_FOLDER
    (SLICEGRAFT, SLICEGRAFT_FIXTURE and SEGMENTATION_LOAD_CHECK name the built tools)

same-grid-nifti       a NIfTI on an oblique reference's grid (the header's grid
                      match): every labelled voxel is one set pixel of the
                      frame of its segment on the reference file at its
                      position, which the frame is derived from; the label
                      table's labels, colours and algorithms
same-geometry-analyze an Analyze label map of the reference's dimensions, centred
own-grid-nifti        a NIfTI on another grid: frames on its own grid, each pixel
                      on its voxel
resampled-nifti       the same NIfTI with -r: frames on the reference's files, each
                      pixel the label of the voxel nearest by world position
dcm2niix-derivation   dcm2niix's NIfTI of a fixture series, thresholded into
                      labels: every frame's Derivation Image is the reference
                      file at its position
preview               --preview: each segment in its colour (the label table's, or
                      the palette's for a segment without one) over the
                      reference slice, read back with PIL
refusals              what is no label map, a malformed label table, a volume
                      centred on a reference of another size and the options
                      without a meaning for a segmentation refuse the run, and
                      nothing is written
"""
import os
import shutil
import subprocess
import sys

import nibabel as nib
import numpy as np
import pydicom

PROGRAM = os.environ["SLICEGRAFT"]
FIXTURE = os.environ["SLICEGRAFT_FIXTURE"]
LOAD_CHECK = os.environ["SEGMENTATION_LOAD_CHECK"]
SEGMENTATION_STORAGE = "1.2.840.10008.5.1.4.1.1.66.4"
ON_VOXEL_TOLERANCE = 1e-3
POSITION_TOLERANCE_MM = 1e-3
LPS_FROM_RAS = np.diag([-1.0, -1.0, 1.0, 1.0])
SKIPPED = 77

TABLE = "1\tLiver\t255,0,0\n3\tSpot\t\tMANUAL\n7\tRim\t0,0,255\tSEMIAUTOMATIC\tnet 2\n9\tAbsent\n"


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def run(arguments, work, expect=0):
    result = subprocess.run(arguments, cwd=work, capture_output=True, text=True, check=False)
    assert result.returncode == expect, f"{arguments}: exit {result.returncode}, not {expect}\n{result.stderr}"
    return result


def labels(shape):
    """Labels 1 (a block touching the first x edge on every slice), 3 (one voxel,
    on one slice only) and 7 (a slab touching the last y edge)."""
    volume = np.zeros(shape, np.int16)
    volume[0:2, 1:3, :] = 1
    volume[shape[0] // 2, shape[1] // 2, shape[2] // 2] = 3
    volume[shape[0] - 3:shape[0] - 1, shape[1] - 2:, 0:2] = 7
    return volume


def reference_files(folder):
    files = [pydicom.dcmread(os.path.join(folder, name)) for name in sorted(os.listdir(folder))]
    row = np.array(files[0].ImageOrientationPatient[:3], float)
    column = np.array(files[0].ImageOrientationPatient[3:], float)
    normal = np.cross(row, column)
    files.sort(key=lambda f: float(np.dot(normal, np.array(f.ImagePositionPatient, float))))
    return files


def reference_affine(files):
    """The LPS affine of a volume whose voxel (x, y, z) is pixel (row y, column
    x) of file z."""
    first = files[0]
    row = np.array(first.ImageOrientationPatient[:3], float)
    column = np.array(first.ImageOrientationPatient[3:], float)
    row_spacing, column_spacing = (float(v) for v in first.PixelSpacing)
    origin = np.array(first.ImagePositionPatient, float)
    step = np.array(files[1].ImagePositionPatient, float) - origin
    affine = np.eye(4)
    affine[:3, 0] = row * column_spacing
    affine[:3, 1] = column * row_spacing
    affine[:3, 2] = step
    affine[:3, 3] = origin
    return affine


def save_nifti(path, volume, lps):
    image = nib.Nifti1Image(volume, LPS_FROM_RAS @ lps)
    image.set_sform(LPS_FROM_RAS @ lps, 1)
    image.set_qform(LPS_FROM_RAS @ lps, 1)
    image.to_filename(path)


def read_segmentation(out):
    names = [name for name in os.listdir(out) if name.endswith(".dcm")]
    assert len(names) == 1, names
    assert names[0].startswith("000_"), names
    path = os.path.join(out, names[0])
    seg = pydicom.dcmread(path)
    assert seg.SOPClassUID == SEGMENTATION_STORAGE
    assert names[0] == f"000_{seg.SOPInstanceUID}.dcm", names
    return path, seg


def frames_of(seg):
    """(segment number, position, row, column, spacing, bits, frame item) per frame."""
    shared = seg.SharedFunctionalGroupsSequence[0]
    orientation = [float(v) for v in shared.PlaneOrientationSequence[0].ImageOrientationPatient]
    spacing = [float(v) for v in shared.PixelMeasuresSequence[0].PixelSpacing]
    bits = seg.pixel_array.reshape(int(seg.NumberOfFrames), seg.Rows, seg.Columns)
    for f, item in enumerate(seg.PerFrameFunctionalGroupsSequence):
        number = int(item.SegmentIdentificationSequence[0].ReferencedSegmentNumber)
        position = np.array(item.PlanePositionSequence[0].ImagePositionPatient, float)
        yield number, position, np.array(orientation[:3]), np.array(orientation[3:]), spacing, bits[f], item


def pixel_world(position, row, column, spacing, i, j):
    return position + j * spacing[1] * row + i * spacing[0] * column


def label_of_segment(seg):
    return {int(s.SegmentNumber): s for s in seg.SegmentSequence}


def check_frames_on_voxels(seg, volume, lps, segment_labels):
    """Every frame pixel lies on a voxel centre; it is set exactly where that
    voxel holds the frame's label; every labelled voxel is set in one frame."""
    inverse = np.linalg.inv(lps)
    found = {label: 0 for label in segment_labels.values()}
    seen = set()
    for number, position, row, column, spacing, bits, _ in frames_of(seg):
        label = segment_labels[number]
        assert bits.any(), f"an empty frame of segment {number}"
        for i in range(seg.Rows):
            for j in range(seg.Columns):
                index = inverse @ np.append(pixel_world(position, row, column, spacing, i, j), 1.0)
                voxel = np.round(index[:3]).astype(int)
                assert np.all(np.abs(index[:3] - voxel) < ON_VOXEL_TOLERANCE), index
                assert np.all(voxel >= 0) and np.all(voxel < volume.shape), voxel
                holds = volume[tuple(voxel)] == label
                assert bool(bits[i, j]) == holds, f"segment {number} at {tuple(voxel)}: {bits[i, j]}, label {label}"
                if holds:
                    assert (tuple(voxel), label) not in seen
                    seen.add((tuple(voxel), label))
                    found[label] += 1
    for label, count in found.items():
        assert count == int(np.sum(volume == label)), f"label {label}: {count} of {np.sum(volume == label)} voxels"


def check_derivation(seg, files):
    """Each frame derives from the reference file at its position."""
    for number, position, _, _, _, _, item in frames_of(seg):
        source = item.DerivationImageSequence[0].SourceImageSequence[0]
        at = [f for f in files if np.allclose(np.array(f.ImagePositionPatient, float), position,
                                              atol=POSITION_TOLERANCE_MM)]
        assert len(at) == 1, f"segment {number}: no one reference file at {position}"
        assert source.ReferencedSOPInstanceUID == at[0].SOPInstanceUID
        assert source.ReferencedSOPClassUID == at[0].SOPClassUID


def check_belongs_with(seg, files):
    reference = files[len(files) // 2]
    for keyword in ("PatientID", "PatientName", "StudyInstanceUID", "FrameOfReferenceUID"):
        assert getattr(seg, keyword) == getattr(reference, keyword), keyword
    assert seg.SeriesInstanceUID != reference.SeriesInstanceUID
    if "DerivationImageSequence" not in seg.PerFrameFunctionalGroupsSequence[0]:
        # On the volume's own grid no frame derives from a reference file.
        assert "ReferencedSeriesSequence" not in seg
        return
    series = seg.ReferencedSeriesSequence
    assert len(series) == 1 and series[0].SeriesInstanceUID == reference.SeriesInstanceUID
    assert sorted(i.ReferencedSOPInstanceUID for i in series[0].ReferencedInstanceSequence) == sorted(
        f.SOPInstanceUID for f in files)


def check_peers(path, segment_count, frame_count):
    result = subprocess.run(["dciodvfy", path], capture_output=True, text=True, check=False)
    errors = [line for line in (result.stdout + result.stderr).splitlines() if line.startswith("Error")]
    assert not errors, "\n".join(errors)
    loaded = run([LOAD_CHECK, path], os.path.dirname(path)).stdout.splitlines()
    assert loaded[0] == f"segments {segment_count}" and loaded[1] == f"frames {frame_count}", loaded


def check_table(seg, notes):
    segments = label_of_segment(seg)
    assert [str(segments[n].SegmentLabel) for n in (1, 2, 3)] == ["Liver", "Spot", "Rim"]
    assert segments[1].SegmentAlgorithmType == "AUTOMATIC" and segments[1].SegmentAlgorithmName == "slicegraft"
    assert segments[2].SegmentAlgorithmType == "MANUAL" and "SegmentAlgorithmName" not in segments[2]
    assert "RecommendedDisplayCIELabValue" not in segments[2]
    assert segments[3].SegmentAlgorithmType == "SEMIAUTOMATIC" and segments[3].SegmentAlgorithmName == "net 2"
    # Blue: L* 32.3, a* 79.2, b* -107.9 (to 0..65535: L* x 655.35, (a* + 128) x 257).
    assert all(abs(a - b) < 200 for a, b in zip(segments[3].RecommendedDisplayCIELabValue, (21169, 53248, 5164))), \
        segments[3].RecommendedDisplayCIELabValue
    assert seg.ContentLabel == "SEGMENTATION" and seg.ContentCreatorName == "slicegraft"
    assert "Label table line 4: the volume holds no voxel of 9; the line is ignored" in notes, notes


def convert_and_check(work, reference_folder, source, volume, lps, extra=()):
    with open(os.path.join(work, "labels.tsv"), "w") as table:
        table.write(TABLE)
    result = run([PROGRAM, "-R", reference_folder, "-S", source, "-o", "out", "--segmentation",
                  "--segment-labels", "labels.tsv", *extra], work)
    path, seg = read_segmentation(os.path.join(work, "out"))
    files = reference_files(os.path.join(work, reference_folder))
    segment_labels = {n: (1, 3, 7)[n - 1] for n in (1, 2, 3)}
    check_table(seg, result.stderr)
    check_belongs_with(seg, files)
    check_peers(path, 3, int(seg.NumberOfFrames))
    return seg, files, segment_labels


def same_grid_nifti(work):
    run([FIXTURE, "series", "ref", "--rows", "6", "--columns", "7", "--slices", "5", "--spacing", "1.5", "1.25",
         "--orientation", "0.8660254", "0.5", "0", "-0.5", "0.8660254", "0"], work)
    files = reference_files(os.path.join(work, "ref"))
    lps = reference_affine(files)
    volume = labels((7, 6, 5))
    save_nifti(os.path.join(work, "labels.nii.gz"), volume, lps)
    seg, files, segment_labels = convert_and_check(work, "ref", "labels.nii.gz", volume, lps)
    check_frames_on_voxels(seg, volume, lps, segment_labels)
    check_derivation(seg, files)
    # Label 3 lies on one slice: one frame.
    assert sum(1 for f in frames_of(seg) if f[0] == 2) == 1


def same_geometry_analyze(work):
    run([FIXTURE, "series", "ref", "--rows", "6", "--columns", "8", "--slices", "4"], work)
    files = reference_files(os.path.join(work, "ref"))
    volume = labels((8, 6, 4))
    nib.AnalyzeImage(volume, np.eye(4)).to_filename(os.path.join(work, "labels.img"))
    seg, files, segment_labels = convert_and_check(work, "ref", "labels.img", volume, None)
    check_frames_on_voxels(seg, volume, reference_affine(files), segment_labels)
    check_derivation(seg, files)


def other_grid(work):
    run([FIXTURE, "series", "ref", "--rows", "8", "--columns", "8", "--slices", "6"], work)
    files = reference_files(os.path.join(work, "ref"))
    lps = reference_affine(files).copy()
    lps[:3, :3] = np.diag([1.6, 1.6, 2.4])
    lps[:3, 3] += np.array([0.3, 0.3, 0.3])
    return files, lps, labels((5, 4, 5))


def own_grid_nifti(work):
    files, lps, volume = other_grid(work)
    save_nifti(os.path.join(work, "labels.nii"), volume, lps)
    seg, _, segment_labels = convert_and_check(work, "ref", "labels.nii", volume, lps)
    check_frames_on_voxels(seg, volume, lps, segment_labels)
    assert "DerivationImageSequence" not in seg.PerFrameFunctionalGroupsSequence[0]


def resampled_nifti(work):
    files, lps, volume = other_grid(work)
    save_nifti(os.path.join(work, "labels.nii"), volume, lps)
    seg, files, segment_labels = convert_and_check(work, "ref", "labels.nii", volume, lps, ["-r"])
    check_derivation(seg, files)
    # Each reference pixel: the label of the voxel nearest to its centre, 0 outside.
    inverse = np.linalg.inv(lps)
    expected = {}
    reference = reference_affine(files)
    for z in range(len(files)):
        for i in range(files[0].Rows):
            for j in range(files[0].Columns):
                index = (inverse @ reference @ np.array([j, i, z, 1.0]))[:3]
                voxel = np.floor(index + 0.5).astype(int)
                if np.all(voxel >= 0) and np.all(voxel < volume.shape) and volume[tuple(voxel)] != 0:
                    expected[(z, i, j)] = int(volume[tuple(voxel)])
    positions = [np.array(f.ImagePositionPatient, float) for f in files]
    got = {}
    for number, position, _, _, _, bits, _ in frames_of(seg):
        z = [k for k, p in enumerate(positions) if np.allclose(p, position, atol=POSITION_TOLERANCE_MM)][0]
        for i, j in zip(*np.nonzero(bits)):
            assert (z, i, j) not in got
            got[(z, int(i), int(j))] = segment_labels[number]
    assert got == expected, (sorted(set(got.items()) ^ set(expected.items())))[:10]


def dcm2niix_derivation(work):
    if shutil.which("dcm2niix") is None:
        return SKIPPED
    run([FIXTURE, "series", "ref", "--rows", "8", "--columns", "8", "--slices", "5", "--fill", "100",
         "--marker", "1", "2", "3", "900", "--marker", "3", "5", "5", "900", "--marker", "4", "0", "7", "500"], work)
    fresh_folder(os.path.join(work, "nifti"))
    run(["dcm2niix", "-z", "y", "-f", "scan", "-o", "nifti", "ref"], work)
    scan = nib.load(os.path.join(work, "nifti", "scan.nii.gz"))
    data = np.asanyarray(scan.dataobj)
    thresholded = np.where(data >= 800, 2, np.where(data >= 400, 1, 0)).astype(np.uint8)
    nib.Nifti1Image(thresholded, scan.affine, scan.header).to_filename(os.path.join(work, "labels.nii.gz"))
    run([PROGRAM, "-R", "ref", "-S", "labels.nii.gz", "-o", "out", "--segmentation"], work)
    path, seg = read_segmentation(os.path.join(work, "out"))
    files = reference_files(os.path.join(work, "ref"))
    check_derivation(seg, files)
    # Each frame's set pixels are the reference file's markers of its label.
    value_of = {1: 500, 2: 900}
    for number, position, _, _, _, bits, item in frames_of(seg):
        uid = item.DerivationImageSequence[0].SourceImageSequence[0].ReferencedSOPInstanceUID
        reference = [f for f in files if f.SOPInstanceUID == uid][0]
        assert np.array_equal(bits.astype(bool), reference.pixel_array == value_of[number])
    assert int(seg.NumberOfFrames) == 3
    check_peers(path, 2, 3)


# The preview of 8 x 8 planes at 1 mm: panels of 256 pixels (32 a grid
# pixel), the output panel 8 + 256 + 8 from the left, rows at these tops
# (preview_run_checks.py lays out the same picture).
PREVIEW_SCALE = 32
PREVIEW_REFERENCE_LEFT = 8
PREVIEW_OUTPUT_LEFT = 8 + 256 + 8
PREVIEW_ROW_TOPS = [48, 332, 616]
# Segment 3 (label 7) has no colour in the table: the palette's third.
PALETTE_THIRD = (255, 225, 25)


def preview(work):
    from PIL import Image

    run([FIXTURE, "series", "ref", "--rows", "8", "--columns", "8", "--slices", "4"], work)
    volume = labels((8, 8, 4))
    nib.AnalyzeImage(volume, np.eye(4)).to_filename(os.path.join(work, "labels.img"))
    with open(os.path.join(work, "labels.tsv"), "w") as table:
        table.write("1\tLiver\t0,255,0\n7\tRim\n")
    result = run([PROGRAM, "-R", "ref", "-S", "labels.img", "-o", "out", "--segmentation", "--segment-labels",
                  "labels.tsv", "--preview", "preview.png"], work)
    assert "Segmentation of 3 segments" in result.stdout + result.stderr
    read_segmentation(os.path.join(work, "out"))
    pixels = Image.open(os.path.join(work, "preview.png")).convert("RGB").load()

    def at(left, row, i, j):
        return pixels[left + PREVIEW_SCALE * j + PREVIEW_SCALE // 2, PREVIEW_ROW_TOPS[row] + PREVIEW_SCALE * i + PREVIEW_SCALE // 2]

    def over(base, colour):
        # 3/5 of the way from the reference's grey to the segment's colour, rounded half up.
        return tuple(int((5 * b + 3 * (c - b)) / 5 + 0.5) for b, c in zip(base, colour))

    # Rows show planes 0, 1 and 3; label 1 (x 0-1, y 1-2) lies on all, label
    # 7 (x 5-6, y 6-7) on planes 0 and 1; pixel (row y, column x).
    for row in range(3):
        for (i, j), colour in (((1, 0), (0, 255, 0)), ((6, 5), PALETTE_THIRD if row < 2 else None), ((4, 3), None)):
            base = at(PREVIEW_REFERENCE_LEFT, row, i, j)
            want = base if colour is None else over(base, colour)
            got = at(PREVIEW_OUTPUT_LEFT, row, i, j)
            assert got == want, f"row {row}, pixel ({i}, {j}): {got}, not {want} (reference {base})"


def refusals(work):
    run([FIXTURE, "series", "ref", "--rows", "4", "--columns", "4", "--slices", "2"], work)
    lps = reference_affine(reference_files(os.path.join(work, "ref")))
    good = np.zeros((4, 4, 2), np.float32)
    good[1, 1, 1] = 2
    cases = []
    for name, value in (("half", 2.5), ("negative", -1.0), ("nan", np.nan)):
        bad = good.copy()
        bad[3, 2, 0] = value
        save_nifti(os.path.join(work, name + ".nii"), bad, lps)
        text = {"half": "2.5", "negative": "-1", "nan": "nan"}[name]
        cases.append(([name + ".nii"], 1, f"Error: The volume holds {text} at voxel (x 3, y 2, z 0)"))
    save_nifti(os.path.join(work, "empty.nii"), np.zeros((4, 4, 2), np.float32), lps)
    cases.append((["empty.nii"], 1, "Error: The volume holds no label: every voxel is 0, the background"))
    save_nifti(os.path.join(work, "good.nii"), good, lps)
    with open(os.path.join(work, "bad.tsv"), "w") as table:
        table.write("# labels\n2\tLiver\t300,0,0\n")
    cases.append((["good.nii", "--segment-labels", "bad.tsv"], 1,
                  'Error: Label table line 2: the colour "300,0,0" is not R,G,B with each from 0 to 255'))
    cases.append((["good.nii", "--segment-labels", "missing.tsv"], 1, "Error: Cannot read the label table missing.tsv"))
    for option, line in (("--keep-values", "--keep-values has no meaning with it"),
                         ("--derived", "--derived has no meaning with it")):
        cases.append((["good.nii", option], 2, line))
    # Centred on a reference of another size: no planes for the frames, even
    # where the centred placement itself would refuse first (a voxel size of 0).
    nib.AnalyzeImage(np.ones((3, 4, 2), np.int16), np.eye(4)).to_filename(os.path.join(work, "small.img"))
    centred = ("Error: --segmentation with centred placement needs the volume on the reference's grid: "
               "3 x 4 x 2 voxels against 4 columns, 4 rows and 2 files (-r resamples it onto them)")
    cases.append((["small.img"], 1, centred))
    cases.append((["small.img", "-x0"], 1, centred))
    for arguments, code, line in cases:
        out = os.path.join(work, "out")
        shutil.rmtree(out, ignore_errors=True)
        result = run([PROGRAM, "-R", "ref", "-S", arguments[0], "-o", "out", "--segmentation", *arguments[1:]], work,
                     expect=code)
        assert line in result.stderr, f"{arguments}: {result.stderr}"
        assert not os.path.exists(out) or not os.listdir(out), os.listdir(out)
    run([PROGRAM, "-R", "ref", "-S", "good.nii", "-o", "out", "--segment-labels", "bad.tsv"], work, expect=2)


CASES = {
    "same-grid-nifti": same_grid_nifti,
    "same-geometry-analyze": same_geometry_analyze,
    "own-grid-nifti": own_grid_nifti,
    "resampled-nifti": resampled_nifti,
    "dcm2niix-derivation": dcm2niix_derivation,
    "preview": preview,
    "refusals": refusals,
}

if __name__ == "__main__":
    sys.exit(CASES[sys.argv[1]](fresh_folder(sys.argv[2])) or 0)
