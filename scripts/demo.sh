#!/usr/bin/env bash
# Generates a small sample (an axial CT reference series of a head-like
# phantom, a processed volume of another size and a label map), converts it in
# both modes and as a Segmentation object, each with a preview picture, and
# says where the output and the pictures went. Usage: demo.sh BUILD_DIR [OUTPUT_DIR] (default: demo-output in the
# source tree, removed and made anew).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
fixture="$build/tests/fixtures/slicegraft_fixture"
program="$build/app/slicegraft"
demo=$(realpath -m "${2:-$root/demo-output}")

rm -rf "$demo"
mkdir -p "$demo"
cd "$demo"

echo "== Sample: a 64 x 64 x 24 CT reference series of a head-like phantom and two Analyze volumes"
"$fixture" series reference --modality CT --rows 64 --columns 64 --slices 24 \
  --spacing 0.8 0.8 --thickness 2.5 --slice-spacing 2.5 --realistic --phantom >/dev/null
"$fixture" analyze segmentation --dims 48 48 20 --datatype 2 --pattern sphere >/dev/null
"$fixture" analyze registered --dims 64 64 24 --datatype 4 --pattern ramp >/dev/null
# A label map on the reference's grid: label 100 inside a ball, 0 around it.
"$fixture" analyze lesion --dims 64 64 24 --datatype 2 --pattern sphere >/dev/null
printf '100\tLesion\t255,160,0\n' >labels.tsv

echo "== Resliced: a 48 x 48 x 20 segmentation at 1 x 1 x 3 mm, centred on the reference"
"$program" -R reference -S segmentation.img -o resliced -x1 -y1 -z3 --preview resliced.png
echo
echo "== Same geometry: a 64 x 64 x 24 volume takes each reference file's place"
"$program" -R reference -S registered.img -o same-geometry --preview same-geometry.png
echo
echo "== Segmentation: a label map on the reference's grid as one DICOM Segmentation object"
"$program" -R reference -S lesion.img -o segmentation --segmentation --segment-labels labels.tsv \
  --preview segmentation.png
echo
echo "Output:"
echo "  $demo/resliced       ($(ls resliced | wc -l) files)"
echo "  $demo/same-geometry  ($(ls same-geometry | wc -l) files)"
echo "  $demo/segmentation   ($(ls segmentation | wc -l) file, a Segmentation object)"
echo "Previews (first, middle and last slice over the reference):"
echo "  $demo/resliced.png"
echo "  $demo/same-geometry.png"
echo "  $demo/segmentation.png"
if command -v dcmdump >/dev/null 2>&1; then
  echo "First resliced file, geometry and identifiers:"
  dcmdump +P ImagePositionPatient +P SliceLocation +P PixelSpacing +P SliceThickness \
          +P Rows +P Columns +P InstanceNumber +P SeriesInstanceUID "$(ls -d resliced/* | head -1)" | sed 's/^/  /'
fi
