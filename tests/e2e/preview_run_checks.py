#!/usr/bin/python3
"""The program's --preview, end to end: runs it on generated fixtures and reads
the picture back with PIL.

preview_run_checks.py CASE WORK_FOLDER   (SLICEGRAFT and SLICEGRAFT_FIXTURE name the built tools)

same-geometry-marker  a marker voxel and reference markers land on the pixels
                      that the geometry gives, in the rows of the first,
                      middle and last slice; a marker of a slice not shown
                      does not show
resliced-marker       the same for a resliced run, whose reference slices are
                      the nearest ones, sampled onto the output grid
reference-window      a CT reference is shown through its Window Center and
                      Width after its Rescale Intercept
kept-values-signed    a CT volume in Hounsfield units kept as it is (signed)
                      in an unsigned CT reference: bone shows at the full
                      overlay, air without any, as the saved files read
compressed-reference  references re-encoded by dcmcrle, dcmcjpls and dcmcjpeg
                      (lossless) give, in both modes, the picture of the
                      uncompressed reference (exit 77, skipped, without them)
demo-picture          the pictures in docs/, which the README shows, are the
                      ones that make demo draws now (their pixels)
no-png-without-preview
                      the program does not load libpng unless it writes a
                      preview (skipped in a sanitized build, which loads every
                      library it is linked with)
"""
import os
import shutil
import subprocess
import sys

from PIL import Image

SKIPPED = 77
PROGRAM = os.environ["SLICEGRAFT"]
FIXTURE = os.environ["SLICEGRAFT_FIXTURE"]

# The picture of three rows whose output slices are 4 x 4 or 8 x 8 pixels at
# 1 mm: panels of 256 x 256 picture pixels (the grid enlarged by 64 or 32),
# 8 pixels of margin and gaps, a title strip and a label strip of 20 above
# each row. Width 8 + 256 + 8 + 256 + 8; height 8 + 20 + 3 (20 + 256) + 2 8 + 8.
PICTURE_SIZE = (536, 880)
PANEL_SIDE = 256
REFERENCE_LEFT = 8
OUTPUT_LEFT = 8 + 256 + 8
ROW_TOPS = [48, 332, 616]

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
# The output at its full level over the reference: 3/5 of the way to red.
RED_OVER_BLACK = (153, 0, 0)
RED_OVER_WHITE = (255, 102, 102)


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def run(arguments, work):
    result = subprocess.run(arguments, cwd=work, capture_output=True, text=True, check=False)
    assert result.returncode == 0, f"{arguments}: exit {result.returncode}\n{result.stderr}"
    return result


def fixture(work, *arguments):
    run([FIXTURE, *arguments], work)


def convert(work, *arguments):
    result = run([PROGRAM, *arguments], work)
    # A preview adds no line to a complete run's.
    assert result.stderr.endswith("\n") and "Error" not in result.stderr, result.stderr


def read_picture(path):
    with Image.open(path) as image:
        assert image.format == "PNG" and image.mode == "RGB", (image.format, image.mode)
        return image.copy()


def panel_colours(picture, row, left, side):
    """The colour at the centre of every grid pixel of one panel, row by row."""
    scale = PANEL_SIDE // side
    pixels = picture.load()
    return [[pixels[left + scale * j + scale // 2, ROW_TOPS[row] + scale * i + scale // 2] for j in range(side)]
            for i in range(side)]


def expect_panels(picture, side, expected):
    """expected[row] = (reference marks, output marks): {(i, j): colour}, black elsewhere."""
    assert picture.size == PICTURE_SIZE, picture.size
    for row, (reference, output) in enumerate(expected):
        for name, left, marks in (("reference", REFERENCE_LEFT, reference), ("output", OUTPUT_LEFT, output)):
            colours = panel_colours(picture, row, left, side)
            for i in range(side):
                for j in range(side):
                    want = marks.get((i, j), BLACK)
                    assert colours[i][j] == want, f"row {row}, {name} pixel ({i}, {j}) is {colours[i][j]}, not {want}"


def same_geometry_marker(work):
    # Reference: 8 x 8 x 4 at 1 mm, slices 2 mm apart, every pixel 100 but the
    # markers (slice, row, column): slice 1 (4, 4), slice 3 (6, 1), and slice
    # 2 (0, 0), which the preview does not show (it shows slices 0, 1, 3).
    # Volume: 0 but voxel (x 5, y 2, z 3), which becomes output slice 3,
    # row 2, column 5 (no flip), at the map's top value.
    fixture(work, "series", "ref", "--fill", "100", "--marker", "1", "4", "4", "1100",
            "--marker", "3", "6", "1", "1100", "--marker", "2", "0", "0", "1100")
    fixture(work, "analyze", "vol", "--dims", "8", "8", "4", "--datatype", "4", "--pattern", "zero",
            "--marker", "5", "2", "3", "100")
    convert(work, "-R", "ref", "-S", "vol.img", "-o", "out", "--preview", "preview.png")
    # A slice of one value throughout shows black (its flat window) and draws no overlay.
    expect_panels(read_picture(os.path.join(work, "preview.png")), 8, [
        ({}, {}),
        ({(4, 4): WHITE}, {(4, 4): WHITE}),
        ({(6, 1): WHITE}, {(6, 1): WHITE, (2, 5): RED_OVER_BLACK}),
    ])


def resliced_marker(work):
    # Reference as above, slices at z = 10, 12, 14, 16. Volume 4 x 4 x 3 at
    # 1 x 1 x 3 mm, centred on the middle file (z = 12): origin
    # (-120 + 2, -110 + 2, 12 - 0.5), so output slice b lies at z = 8.5 + 3b,
    # nearest to reference slice b, and its pixel (i, j) at reference row
    # 2 + i, column 2 + j. Output pixel (i, j) of slice b is voxel
    # (3 - j, 3 - i, 2 - b): voxel (1, 0, 0) is pixel (3, 2) of slice 2.
    # Reference markers: slice 1 at (3, 3) -> output pixel (1, 1); slice 2 at
    # (2, 5) -> (0, 3); slice 3 at (2, 2), nearest to no output slice.
    fixture(work, "series", "ref", "--fill", "100", "--marker", "1", "3", "3", "1100",
            "--marker", "2", "2", "5", "1100", "--marker", "3", "2", "2", "1100")
    fixture(work, "analyze", "vol", "--dims", "4", "4", "3", "--datatype", "4", "--pattern", "zero",
            "--marker", "1", "0", "0", "100")
    convert(work, "-R", "ref", "-S", "vol.img", "-o", "out", "-x1", "-y1", "-z3", "--preview", "preview.png")
    expect_panels(read_picture(os.path.join(work, "preview.png")), 4, [
        ({}, {}),
        ({(1, 1): WHITE}, {(1, 1): WHITE}),
        ({(0, 3): WHITE}, {(0, 3): WHITE, (3, 2): RED_OVER_BLACK}),
    ])


def reference_window(work):
    # Window 40 / 400 HU with intercept -1024 is stored values 864 to 1263
    # (40 - 0.5 -+ 199.5, + 1024): 1064 shows at 255 (1064 - 864) / 399 =
    # 127.8, so 128; 2024 (bone) above the window at 255. The output marker
    # lies on the bone marker.
    fixture(work, "series", "ref", "--modality", "CT", "--realistic", "--fill", "1064",
            "--marker", "3", "6", "1", "2024")
    fixture(work, "analyze", "vol", "--dims", "8", "8", "4", "--datatype", "4", "--pattern", "zero",
            "--marker", "1", "6", "3", "100")
    convert(work, "-R", "ref", "-S", "vol.img", "-o", "out", "--preview", "preview.png")
    grey = (128, 128, 128)
    colours = panel_colours(read_picture(os.path.join(work, "preview.png")), 2, REFERENCE_LEFT, 8)
    assert colours[6][1] == WHITE, colours[6][1]
    assert all(colours[i][j] == grey for i in range(8) for j in range(8) if (i, j) != (6, 1)), colours
    output = panel_colours(read_picture(os.path.join(work, "preview.png")), 2, OUTPUT_LEFT, 8)
    assert output[6][1] == RED_OVER_WHITE, output[6][1]


def kept_values_signed(work):
    # Reference: an unsigned CT of 8 x 8 x 8, every stored value 1024 (its
    # one value: black). Volume: the fixture's Hounsfield units, air -1024
    # outside a sphere about the centre (3.5, 3.5, 3.5) of radius 3.2, bone
    # 709 within 1.6 of it, soft tissue -100 + x between. --keep-values
    # stores them as they are, in signed pixels. The middle row shows slice
    # 3, bone at pixel (3, 3) (no flip), air at (0, 0): bone is the slice's
    # greatest value (the full overlay over black), air its least (none).
    fixture(work, "series", "ref", "--modality", "CT", "--slices", "8", "--fill", "1024")
    fixture(work, "analyze", "vol", "--dims", "8", "8", "8", "--datatype", "4", "--pattern", "hu")
    convert(work, "-R", "ref", "-S", "vol.img", "-o", "out", "--keep-values", "--preview", "preview.png")
    picture = read_picture(os.path.join(work, "preview.png"))
    assert picture.size == PICTURE_SIZE, picture.size
    output = panel_colours(picture, 1, OUTPUT_LEFT, 8)
    assert output[3][3] == RED_OVER_BLACK, f"bone shows {output[3][3]}, not {RED_OVER_BLACK}"
    assert output[0][0] == BLACK, f"air shows {output[0][0]}, not {BLACK}"
    return 0


COMPRESSIONS = [["dcmcrle"], ["dcmcjpls"], ["dcmcjpeg"]]


def compressed_reference(work):
    missing = [tool[0] for tool in COMPRESSIONS if shutil.which(tool[0]) is None]
    if missing:
        print("skipped: not installed:", " ".join(missing))
        return SKIPPED
    # The phantom, so that the picture holds more than one value.
    fixture(work, "series", "plain", "--modality", "CT", "--realistic", "--phantom", "--rows", "32",
            "--columns", "32", "--slices", "6", "--spacing", "0.8", "0.8", "--thickness", "2.5",
            "--slice-spacing", "2.5")
    fixture(work, "analyze", "same", "--dims", "32", "32", "6", "--datatype", "4", "--pattern", "sphere")
    fixture(work, "analyze", "resliced", "--dims", "20", "24", "5", "--datatype", "4", "--pattern", "sphere")
    runs = {"same": [], "resliced": ["-x1", "-y1", "-z3"]}
    pictures = {}
    for reference in ["plain"] + [tool[0] for tool in COMPRESSIONS]:
        if reference != "plain":
            os.makedirs(os.path.join(work, reference))
            for name in sorted(os.listdir(os.path.join(work, "plain"))):
                run([reference, os.path.join("plain", name), os.path.join(reference, name)], work)
        for mode, extra in runs.items():
            picture = f"{reference}-{mode}.png"
            convert(work, "-R", reference, "-S", mode + ".img", "-o", f"{reference}-{mode}", *extra,
                    "--preview", picture)
            pictures[reference, mode] = read_picture(os.path.join(work, picture)).tobytes()
    for (reference, mode), picture in pictures.items():
        assert picture == pictures["plain", mode], f"{reference}, {mode}: not the uncompressed reference's picture"
    assert pictures["plain", "same"] != pictures["plain", "resliced"]
    return 0


def demo_picture(work):
    run(["bash", os.environ["DEMO_SCRIPT"], os.environ["BUILD_FOLDER"], work], os.path.dirname(work))
    docs = os.path.dirname(os.environ["DEMO_PICTURE"])
    for made, shown_name in (("resliced.png", "preview-resliced.png"), ("segmentation.png", "preview-segmentation.png")):
        drawn = read_picture(os.path.join(work, made))
        shown = read_picture(os.path.join(docs, shown_name))
        assert drawn.size == shown.size and drawn.tobytes() == shown.tobytes(), (
            "docs/%s is not the demo's picture any more: copy demo-output/%s there" % (shown_name, made))
    return 0


def no_png_without_preview(work):
    # The libraries a run loads before it reads any argument: libpng is not
    # among them, so a run without --preview pays nothing for it.
    listed = subprocess.run(["ldd", PROGRAM], capture_output=True, text=True, check=True).stdout
    if "libasan" in listed:
        # The toolchain links a sanitized build without --as-needed: it loads
        # every library on its link line, libpng among them (through the toolkit's).
        print("skipped: a sanitized build loads every library it was linked with")
        return SKIPPED
    assert "libpng" not in listed, listed
    fresh_folder(work)
    fixture(work, "series", "ref")
    fixture(work, "analyze", "vol", "--dims", "8", "8", "4")
    traced = subprocess.run([PROGRAM, "-R", "ref", "-S", "vol.img", "-o", "out"], cwd=work,
                            env={**os.environ, "LD_DEBUG": "libs"}, capture_output=True, text=True, check=False)
    assert traced.returncode == 0, traced.stderr
    assert "libpng" not in traced.stderr, "a run without --preview loaded libpng"
    traced = subprocess.run([PROGRAM, "-R", "ref", "-S", "vol.img", "-o", "out2", "--preview", "p.png"], cwd=work,
                            env={**os.environ, "LD_DEBUG": "libs"}, capture_output=True, text=True, check=False)
    assert traced.returncode == 0, traced.stderr
    assert "libpng16.so" in traced.stderr, "the preview was written without libpng?"
    return 0


CASES = {
    "same-geometry-marker": same_geometry_marker,
    "resliced-marker": resliced_marker,
    "reference-window": reference_window,
    "kept-values-signed": kept_values_signed,
    "compressed-reference": compressed_reference,
    "demo-picture": demo_picture,
    "no-png-without-preview": no_png_without_preview,
}


def main():
    case, work = sys.argv[1:3]
    return CASES[case](fresh_folder(work)) or 0


if __name__ == "__main__":
    sys.exit(main())
