#!/usr/bin/env bash
# Checks that a change for speed left the program's behaviour alone: runs two
# builds of slicegraft on the same generated cases (both modes, every transfer
# syntax and datatype, both byte orders, resampling up, down and to the same
# size, NaN and infinite voxels, constant volumes, the benchmark's CT-like
# cases, 1024 x 1024 slices, widths that leave a part band, references that
# name their pixel values, a sagittal series, failing runs, refused command
# lines, the long options: --keep-values, --derived, --series-description and
# --series-number, --uid-root, RLE and JPEG lossless references, --recursive
# on a nested folder, --list-series, --preview, --placement with NIfTI files
# and an Analyze pair, .nii.gz files on and off the grid in both modes, with
# -r, as joined members and cut short) and compares their messages (standard output too),
# exit codes, output files (every element, the three new UIDs and the meta
# group length masked, sizes less the UIDs; under --uid-root the root each
# UID starts with), previews and diagnostic copies byte for byte. Then, with the new build
# alone, NIfTI files on the reference's grid (as dcm2niix stores it, .nii and
# .nii.gz) against the Analyze pairs of the same voxels: the same output,
# element by element.
# Usage: compare_builds.sh BASE_PROGRAM NEW_PROGRAM FIXTURE_TOOL [BENCH_RUNNER]
# (for example a copy of BUILD/app/slicegraft made before the change, the new
# BUILD/app/slicegraft, BUILD/tests/fixtures/slicegraft_fixture and, by
# default beside it, BUILD/bench/slicegraft_bench_runner). Needs
# /usr/bin/python3 with pydicom, numpy and nibabel. KEEP=1 keeps the work folder.
set -uo pipefail
[[ $# -eq 3 || $# -eq 4 ]] || { sed -n 2,23p "$0" >&2; exit 2; }
base=$(readlink -f "$1"); new=$(readlink -f "$2"); fx=$(readlink -f "$3")
runner=$(readlink -f "${4:-$(dirname "$fx")/../../bench/slicegraft_bench_runner}")
[[ -x $runner ]] || { echo "no bench runner at $runner" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
w=$(mktemp -d "${TMPDIR:-/tmp}/slicegraft-compare.XXXX"); cd "$w"
fail=0
mk() { "$fx" "$@" >/dev/null || { echo "fixture failed: $*"; exit 1; }; }
mk series ct --modality CT --rows 64 --columns 64 --slices 24 --spacing 0.8 0.8 --thickness 2.5 --slice-spacing 2.5 --realistic
mk series ctimp --modality CT --rows 64 --columns 64 --slices 24 --syntax implicit --realistic
mk series ctbig --modality CT --rows 64 --columns 64 --slices 24 --syntax big --realistic
mk series mr --modality MR --rows 32 --columns 48 --slices 10
mk series ctpv --modality CT --rows 64 --columns 64 --slices 24 --realistic --pixel-value-attributes --images-in-acquisition
mk series mrsag --modality MR --rows 32 --columns 48 --slices 10 --orientation 0 1 0 0 0 -1 --pixel-value-attributes
mk series big --modality CT --rows 512 --columns 512 --slices 40 --realistic --spacing 0.7 0.7 --thickness 1 --slice-spacing 1
mk analyze v16 --dims 64 64 24 --datatype 4 --pattern ramp
mk analyze v8 --dims 64 64 24 --datatype 2 --pattern sphere
mk analyze v32 --dims 64 64 24 --datatype 16 --pattern sphere
mk analyze v32be --dims 64 64 24 --datatype 16 --pattern ramp --big-endian
mk analyze v16be --dims 64 64 24 --datatype 4 --pattern ramp --big-endian
mk analyze small --dims 48 48 20 --datatype 2 --pattern sphere
mk analyze mrv --dims 48 32 10 --datatype 4 --pattern ramp
mk analyze mrz --dims 48 32 7 --datatype 16 --pattern ramp
mk analyze mrr --dims 20 30 7 --datatype 16 --pattern ramp
mk analyze bigv --dims 512 512 40 --datatype 4 --pattern sphere
mk analyze bigr --dims 384 384 26 --datatype 16 --pattern sphere
mk analyze odd --dims 1000 3 5 --datatype 16 --pattern ramp
mk analyze v8be --dims 64 64 24 --datatype 2 --pattern sphere --big-endian
mk analyze small16 --dims 48 48 20 --datatype 4 --pattern ramp
mk analyze small16be --dims 48 48 20 --datatype 4 --pattern ramp --big-endian
mk analyze small32be --dims 48 48 20 --datatype 16 --pattern sphere --big-endian
mk series ct512 --modality CT --rows 512 --columns 512 --slices 300 --spacing 0.7 0.7 --thickness 1 --slice-spacing 1 --syntax explicit --realistic
mk series ct1024 --modality CT --rows 1024 --columns 1024 --slices 60 --spacing 0.5 0.5 --thickness 1 --slice-spacing 1 --realistic
# The benchmark's volumes (CT-like, int16 and float), one of 1024 x 1024
# slices, and widths whose bands of rows leave a part band.
run_volume() { "$runner" volume "$@" --no-nifti || { echo "runner failed: $*"; exit 1; }; }
run_volume bench16 int16 512 512 300 0.7 0.7 1 --grid -120 -110 10
run_volume bench32 float 512 512 300 0.7 0.7 1 --grid -120 -110 10
gzip -k -1 bench16.grid.nii
run_volume benchresl float 384 384 200 0.9 0.9 1.5
# The same volumes as gzip files: at -6, off the reference's grid (placed by
# its header, or resliced and resampled by the voxel sizes), as members
# joined by cat, and cut short.
"$runner" volume benchreslgz float 384 384 200 0.9 0.9 1.5 >/dev/null || { echo "runner failed: benchreslgz"; exit 1; }
gzip -6 benchreslgz.nii
gzip -6 -c bench16.grid.nii > bench16.grid6.nii.gz
gzip -6 -c bench32.grid.nii > bench32.grid6.nii.gz
{ head -c 20000000 bench32.grid.nii | gzip -1; tail -c +20000001 bench32.grid.nii | gzip -9; } > bench32.members.nii.gz
head -c 3000000 bench16.grid6.nii.gz > bench16.cut.nii.gz
run_volume wide16 int16 1024 1024 60 0.5 0.5 1
run_volume band32 float 700 50 6 0.5 0.5 2
run_volume band16 int16 700 50 6 0.5 0.5 2
/usr/bin/python3 - <<'PY'
import numpy as np, nibabel as nib
def save(name, data):
    img = nib.AnalyzeImage(data.astype(np.float32), np.eye(4)); nib.save(img, name + '.img')
r = np.random.default_rng(5)
a = r.normal(100, 50, (64, 64, 24)).astype(np.float32)
b = a.copy(); b[0, 0, 0] = np.nan; b[5, 7, 3] = np.inf; save('nanfirst', b)
c = a.copy(); c[3, 3, 3] = np.nan; c[10, 10, 10] = -np.inf; save('naninf', c)
d = a.copy(); d[1, 2, 3] = np.nan; d[4,4,4] = 1e30; d[4,4,5] = -1e30; save('nanbig', d)
save('const', np.full((64, 64, 24), 7.5))
e = a.copy(); e[:, :, 5] = -3e38; e[:, :, 6] = 3e38; save('huge', e)
save('rand', a)
f = np.zeros((64,64,24), np.float32); f[2,2,2] = np.nan; save('allzero_nan', f)
# NIfTI files placed by their header off the reference's grid: one turned
# 20 degrees about z, one on the mr grid's axes but shifted and finer.
v = r.normal(300, 80, (40, 36, 12)).astype(np.int16)
t = np.radians(20); c, s = np.cos(t), np.sin(t)
nib.save(nib.Nifti1Image(v, np.array([[c, -s, 0, -15], [s, c, 0, 10], [0, 0, 2.5, -5], [0, 0, 0, 1]])), 'tilted.nii')
nib.save(nib.Nifti1Image(v.astype(np.float32), np.array([[-0.8, 0, 0, 12], [0, 0.7, 0, -9], [0, 0, 1.5, 3], [0, 0, 0, 1]])), 'shifted.nii.gz')
PY
# References as the toolkit's own tools compress them, and a nested folder:
# the mr series spread over subfolders beside a second series.
for tool in dcmcrle dcmcjpeg; do
  mkdir -p ct-$tool; for f in ct/*.dcm; do $tool "$f" ct-$tool/$(basename "$f") || { echo "$tool failed on $f"; exit 1; }; done
done
mkdir -p nest/a/b nest/a/c nest/z; cp mr/slice_000[0-3].dcm nest/a/; cp mr/slice_000[4-6].dcm nest/a/b/; cp mr/slice_000[7-9].dcm nest/a/c/
mk series nest/z --modality MR --rows 32 --columns 48 --slices 4 --series-uid 1.2.826.0.1.3680043.9.7777.1.2
run() {  # name args...
  local name=$1; shift
  for side in base new; do
    local prog=$base; [[ $side == new ]] && prog=$new
    mkdir -p $side-$name && (cd $side-$name && mkdir -p D:/test && $prog "$@" > stdout 2> stderr; echo $? > rc)
  done
  if ! cmp -s base-$name/stderr new-$name/stderr || ! cmp -s base-$name/rc new-$name/rc || ! cmp -s base-$name/stdout new-$name/stdout; then
    echo "MESSAGES DIFFER: $name"; fail=1; diff base-$name/stderr new-$name/stderr | head -5
  fi
  for f in base-$name/*.png; do
    [[ -e $f ]] || continue
    cmp -s "$f" new-$name/$(basename "$f") || { echo "PREVIEW DIFFERS: $name $(basename "$f")"; fail=1; }
  done
  for f in mat_norm.hdr mat_norm.img; do
    [[ ! -e base-$name/D:/test/$f && ! -e new-$name/D:/test/$f ]] && continue
    if ! cmp -s base-$name/D:/test/$f new-$name/D:/test/$f; then echo "DIAGNOSTIC COPY DIFFERS: $name $f"; fail=1; fi
  done
  if [[ -d base-$name/out ]]; then
    r=$(/usr/bin/python3 $here/compare_dicom.py base-$name/out new-$name/out) || { echo "OUTPUT DIFFERS: $name"; fail=1; }
    echo "$name: rc $(cat base-$name/rc), $r"
  else
    echo "$name: rc $(cat base-$name/rc), no output"
  fi
}
run same16 -R ../ct -S ../v16.img -o out
run same8 -R ../ct -S ../v8.img -o out
run same32 -R ../ct -S ../v32.img -o out
run same32be -R ../ct -S ../v32be.img -o out
run same16be -R ../ct -S ../v16be.img -o out
run sameimp -R ../ctimp -S ../v16.img -o out
run samebigsyn -R ../ctbig -S ../v32.img -o out
run resl -R ../ct -S ../small.img -o out -x1 -y1 -z3
run reslimp -R ../ctimp -S ../small.img -o out -x1 -y1 -z3
run reslbig -R ../ctbig -S ../small.img -o out -x1 -y1 -z3
run resample -R ../ct -S ../small.img -o out -r
run resample2 -R ../mr -S ../mrr.img -o out -r -x2
run mrsame -R ../mr -S ../mrv.img -o out
run mrresl -R ../mr -S ../mrr.img -o out -x1.5 -y1.1 -z4
run mrreuse -R ../mr -S ../mrz.img -o out -x1 -y1 -z3
run odd -R ../mr -S ../odd.img -o out -x0.2 -y5 -z2
run samepv -R ../ctpv -S ../v16.img -o out
run reslpv -R ../ctpv -S ../small.img -o out -x1 -y1 -z3
run resamplepv -R ../ctpv -S ../small.img -o out -r
run mrsag -R ../mrsag -S ../mrv.img -o out
run mrsagresl -R ../mrsag -S ../mrr.img -o out -x1.5 -y1.1 -z4
for n in nanfirst naninf nanbig const huge rand allzero_nan; do run $n -R ../ct -S ../$n.img -o out; run r$n -R ../mr -S ../$n.img -o out -x0.5 -y0.5 -z2; done
run same8be -R ../ct -S ../v8be.img -o out
run resl16 -R ../ct -S ../small16.img -o out -x1 -y1 -z3
run resl16be -R ../ct -S ../small16be.img -o out -x1 -y1 -z3
run resl32be -R ../ctbig -S ../small32be.img -o out -x1 -y1 -z3
run resample16 -R ../mr -S ../v16.img -o out -r
run resample16up -R ../ct -S ../small16.img -o out -r
run resamplesame16 -R ../ct -S ../v16.img -o out -r
run resamplesame8 -R ../ct -S ../v8.img -o out -r
run resamplesame32be -R ../ct -S ../v32be.img -o out -r
run benchsame16 -R ../ct512 -S ../bench16.img -o out
run benchsame32 -R ../ct512 -S ../bench32.img -o out
run benchresl -R ../ct512 -S ../benchresl.img -o out -x0.9 -y0.9 -z1.5
run benchresample -R ../ct512 -S ../benchresl.img -o out -r
run wide16 -R ../ct1024 -S ../wide16.img -o out
run wideresl -R ../ct512 -S ../band16.img -o out -x0.5 -y0.5 -z2
run bandresl -R ../mr -S ../band32.img -o out -x0.5 -y0.5 -z2
run bandresample -R ../ct1024 -S ../band16.img -o out -r
run bigsame -R ../big -S ../bigv.img -o out
run bigresl -R ../big -S ../bigr.img -o out -x0.9 -y0.9 -z1.5
run bigresample -R ../big -S ../bigr.img -o out -r
# The long options.
run keep16 -R ../ct -S ../v16.img -o out --keep-values
run keep32 -R ../ct -S ../rand.img -o out --keep-values
run keepresl -R ../mr -S ../mrr.img -o out -x1.5 -y1.1 -z4 --keep-values
run keepresample -R ../ct -S ../small.img -o out -r --keep-values
run derived -R ../ct -S ../v16.img -o out --derived
run derivedresl -R ../ctpv -S ../small.img -o out -x1 -y1 -z3 --derived --keep-values
run described -R ../ct -S ../v16.img -o out --series-description "Registered CT, graft" --series-number 901
run describedeq -R ../mr -S ../mrr.img -o out -r --series-description=Registered --series-number=-7 -g
uid_root=1.2.826.0.1.3680043.9.7777
run uidroot -R ../ct -S ../v16.img -o out --uid-root $uid_root
run uidrootall -R ../mr -S ../mrz.img -o out -x1 -y1 -z3 --uid-root=$uid_root --derived --series-number 3 --series-description Graft
for name in uidroot uidrootall; do
  for side in base new; do
    /usr/bin/python3 - $side-$name/out $uid_root <<'PY' || { echo "UIDS NOT UNDER THE ROOT: $side $name"; fail=1; }
import os, sys, pydicom
folder, root = sys.argv[1], sys.argv[2] + '.'
for f in os.listdir(folder):
    ds = pydicom.dcmread(os.path.join(folder, f))
    for uid in (ds.SOPInstanceUID, ds.SeriesInstanceUID, ds.file_meta.MediaStorageSOPInstanceUID):
        if not str(uid).startswith(root): sys.exit(1)
PY
  done
done
run rle -R ../ct-dcmcrle -S ../v16.img -o out
run rleresl -R ../ct-dcmcrle -S ../small.img -o out -x1 -y1 -z3
run jpeg -R ../ct-dcmcjpeg -S ../v32.img -o out
run jpegresample -R ../ct-dcmcjpeg -S ../small16.img -o out -r
run jpegkeep -R ../ct-dcmcjpeg -S ../v16.img -o out --keep-values --derived
run recursive -R ../nest --recursive -S ../mrv.img -o out
run recursivechosen -R ../nest --recursive -u 1.2.826.0.1.3680043.9.7777.1.2 -S ../mrz.img -o out -x1 -y1 -z3
run notrecursive -R ../nest -S ../mrv.img -o out
run list -R ../ct --list-series
run listnest -R ../nest --recursive --list-series
run listflat -R ../nest/a --list-series
run preview -R ../ct -S ../v16.img -o out --preview p.png
run previewresl -R ../mr -S ../mrr.img -o out -x1.5 -y1.1 -z4 --preview=p.png
run previewresample -R ../ctpv -S ../small.img -o out -r --preview p.png --keep-values
run previewtilted -R ../mr -S ../tilted.nii -o out --preview p.png
run headersame -R ../ct512 -S ../bench16.grid.nii -o out --placement header
run headertilted -R ../mr -S ../tilted.nii -o out --placement header
run headertiltedct -R ../ct -S ../tilted.nii -o out --derived --keep-values
run headershifted -R ../mr -S ../shifted.nii.gz -o out --placement=header
run headeranalyze -R ../mr -S ../mrr.img -o out --placement header
run centrenifti -R ../mr -S ../tilted.nii -o out --placement centre -x1 -y1 -z3
run gzsame16 -R ../ct512 -S ../bench16.grid6.nii.gz -o out
run gzsame32 -R ../ct512 -S ../bench32.grid6.nii.gz -o out
run gzheader16 -R ../ct512 -S ../bench16.grid6.nii.gz -o out --placement header
run gzmembers -R ../ct512 -S ../bench32.members.nii.gz -o out
run gzresample16 -R ../ct512 -S ../bench16.grid6.nii.gz -o out -r
run gzresample -R ../ct512 -S ../benchreslgz.nii.gz -o out -r
run gzheaderoff -R ../ct512 -S ../benchreslgz.nii.gz -o out --placement header
run gzheaderoffr -R ../mr -S ../benchreslgz.nii.gz -o out --placement header -r
run gzcentre -R ../ct512 -S ../benchreslgz.nii.gz -o out --placement centre -x0.9 -y0.9 -z1.5
run gzcut -R ../ct512 -S ../bench16.cut.nii.gz -o out
run centreniftisame -R ../ct512 -S ../bench16.grid.nii -o out --placement centre
run headerwithx -R ../mr -S ../tilted.nii -o out --placement header -x2
run missing -R ../ct -S ../nothere.img -o out
run nodir -R ../nodir -S ../v16.img -o out
# Refused command lines: the usage text, then the reason.
run usage
run usageshort -R ../ct
run unknownoption -R ../ct -S ../v16.img -o out --frobnicate
run badvalue -R ../ct -S ../v16.img -o out --series-number x
# The new build alone: a NIfTI file on the reference's grid writes what the
# Analyze pair of the same voxels writes in same-geometry mode.
beside() {  # name analyze_case args...
  local name=$1 analyze=$2; shift 2
  mkdir -p nifti-$name && (cd nifti-$name && mkdir -p D:/test && $new "$@" > stdout 2> stderr; echo $? > rc)
  [[ $(cat nifti-$name/rc) == 0 ]] || { echo "NIFTI RUN FAILED: $name"; fail=1; }
  r=$(/usr/bin/python3 $here/compare_dicom.py new-$analyze/out nifti-$name/out) || { echo "NIFTI DIFFERS FROM ANALYZE: $name"; fail=1; }
  echo "$name (new build, beside $analyze): rc $(cat nifti-$name/rc), $r"
}
beside nii16 benchsame16 -R ../ct512 -S ../bench16.grid.nii -o out
beside niigz16 benchsame16 -R ../ct512 -S ../bench16.grid.nii.gz -o out
beside nii32 benchsame32 -R ../ct512 -S ../bench32.grid.nii -o out
if [[ -n ${KEEP:-} ]]; then echo "work folder: $w"; else cd /; rm -rf "$w"; fi
[[ $fail == 0 ]] && echo "ALL SAME" || echo "SOME DIFFER"
exit $fail
