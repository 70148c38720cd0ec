#!/usr/bin/python3
"""Reads the preview probe's PNG files back with PIL.

preview_png_checks.py marker|pattern|read-only PROBE WORK_FOLDER

marker     the marker case's picture: its size and the pixels where the markers,
           the uncovered part and a label lie (see preview_marker_case.h)
pattern    a pattern picture, every pixel compared
read-only  a write into a folder mounted read-only fails, says why, leaves no file
           (exit 77, skipped, where no user and mount namespace can be made,
           unless SLICEGRAFT_REQUIRE_NAMESPACES=1: then it fails)
"""
import os
import shutil
import subprocess
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
import namespace_policy  # noqa: E402  (tests/support, found through the line above)

SKIPPED = namespace_policy.SKIPPED


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def run_probe(probe, *arguments):
    return subprocess.run([probe, *arguments], capture_output=True, text=True, check=False)


def read_rgb(path):
    with Image.open(path) as image:
        assert image.format == "PNG", image.format
        assert image.mode == "RGB", image.mode
        return image.size, image.load(), image.copy()


def check_marker(probe, work):
    picture = os.path.join(fresh_folder(work), "preview.png")
    result = run_probe(probe, "marker", picture)
    assert result.returncode == 0, result.stderr
    assert os.listdir(work) == ["preview.png"], os.listdir(work)
    size, pixels, image = read_rgb(picture)
    # 20 x 12 output pixels at 2 mm: panels of 260 x 156, 13 x 13 picture
    # pixels each. Width 8 + 260 + 8 + 260 + 8; height 8 + 20 + 3 (20 + 156) + 2 8 + 8.
    assert size == (544, 580), size
    reference_left, output_left = 8, 276
    row_top = [48, 232, 416]

    def centre(index):
        return 13 * index + 6

    white, black, uncovered = (255, 255, 255), (0, 0, 0), (0, 0, 96)
    expected = [
        # middle row: the markers of reference and output at output pixel (5, 9);
        # the output (full level, opacity 0.6 of red) over white: 255 - 0.6 255 = 102
        ((reference_left + centre(9), row_top[1] + centre(5)), white),
        ((output_left + centre(9), row_top[1] + centre(5)), (255, 102, 102)),
        ((reference_left + centre(8), row_top[1] + centre(5)), black),
        ((output_left + centre(8), row_top[1] + centre(5)), black),
        ((reference_left + centre(9), row_top[1] + centre(4)), black),
        # the marker's square, 13 x 13 from (8 + 117, 232 + 65)
        ((reference_left + 117, row_top[1] + 65), white),
        ((reference_left + 129, row_top[1] + 77), white),
        ((reference_left + 116, row_top[1] + 65), black),
        ((reference_left + 130, row_top[1] + 77), black),
        # output columns 17 to 19 lie beyond the reference
        ((reference_left + centre(18), row_top[1] + centre(5)), uncovered),
        ((output_left + centre(18), row_top[1] + centre(5)), uncovered),
        # first row: the output's own marker at (2, 3) over black: 0.6 255 = 153
        ((output_left + centre(3), row_top[0] + centre(2)), (153, 0, 0)),
        ((reference_left + centre(3), row_top[0] + centre(2)), black),
        # last row: the reference's second marker at output pixel (10, 15)
        ((reference_left + centre(15), row_top[2] + centre(10)), white),
        ((output_left + centre(15), row_top[2] + centre(10)), white),
        # the middle row's label "10.0 mm" from (8, 215): the '1' inks column 2 of its top row
        ((8 + 4, 215), white),
        ((8, 215), (32, 32, 32)),
    ]
    for (x, y), colour in expected:
        assert pixels[x, y] == colour, f"pixel ({x}, {y}) is {pixels[x, y]}, expected {colour}"
    # The reference side is grey, blue or background throughout: the output
    # is drawn on its own panels only.
    left_half = image.crop((0, 0, output_left, size[1]))
    assert all(r == g for r, g, _ in left_half.getdata()), "the output shows on the reference side"


def check_pattern(probe, work):
    fresh_folder(work)
    for width, height in [(257, 3), (1, 1), (3, 200)]:
        picture = os.path.join(work, f"pattern-{width}x{height}.png")
        result = run_probe(probe, "pattern", picture, str(width), str(height))
        assert result.returncode == 0, result.stderr
        size, pixels, _ = read_rgb(picture)
        assert size == (width, height), size
        for y in range(height):
            for x in range(width):
                colour = ((7 * x + 3 * y) & 255, (x ^ y) & 255, (x * y) & 255)
                assert pixels[x, y] == colour, f"pixel ({x}, {y}) of {width} x {height} is {pixels[x, y]}"


def check_read_only(probe, work):
    locked = fresh_folder(os.path.join(work, "locked"))
    refused = namespace_policy.refusal(["-rm"])
    if refused is not None:
        print(namespace_policy.verdict(refused))
        return 1 if namespace_policy.required() else SKIPPED
    script = ('mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" || exit 77\n'
              'exec "$2" marker "$1/preview.png"')
    result = subprocess.run(["unshare", "-rm", "sh", "-c", script, "sh", locked, probe],
                            capture_output=True, text=True, check=False)
    if result.returncode == SKIPPED:
        print(namespace_policy.verdict("cannot mount a read-only folder: " + result.stderr.strip()))
        return 1 if namespace_policy.required() else SKIPPED
    assert result.returncode == 1, (result.returncode, result.stderr)
    assert result.stderr == f"cannot create a file in {locked}: Read-only file system\n", result.stderr
    assert os.listdir(locked) == [], os.listdir(locked)
    return 0


def main():
    mode, probe, work = sys.argv[1:4]
    if mode == "marker":
        check_marker(probe, work)
    elif mode == "pattern":
        check_pattern(probe, work)
    elif mode == "read-only":
        return check_read_only(probe, work)
    else:
        raise SystemExit(f"unknown mode {mode}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
