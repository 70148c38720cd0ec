#!/usr/bin/env bash
# The benchmark: conversion time and peak memory in both modes against the
# floor (the I/O that the job cannot avoid) and against the peers that convert
# a volume back to DICOM, a ladder of series lengths in same-geometry mode, and
# one large volume converted under a limit on the address space; each
# same-geometry case also as a NIfTI file on the reference's grid (stored as
# dcm2niix stores it, placed by its header).
# Usage: run.sh BUILD_DIR [DATA_DIR]
#
# DATA_DIR (default BUILD_DIR/bench-data) receives the generated series,
# volumes and outputs; everything the script makes there is removed when it
# ends. Environment: BENCH_SLICES (N of the main cases, default 300),
# BENCH_REPS (repetitions of each measurement, default 5), BENCH_PEER_REPS
# (of each peer's, default 3), BENCH_LADDER (default "50 100 200 400 800"),
# BENCH_LADDER_REPS (default 3), BENCH_LARGE (side and slices of the large
# case, default "1024 1000"; empty to leave it out), BENCH_LARGE_LIMIT_MB
# (its address-space limit, default 1024), BENCH_PEERS (the peers to run,
# default "niftitodicom plastimatch"; empty for none).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
data=${2:-$build/bench-data}
slices=${BENCH_SLICES:-300}
reps=${BENCH_REPS:-5}
peer_reps=${BENCH_PEER_REPS:-3}
ladder=${BENCH_LADDER:-50 100 200 400 800}
ladder_reps=${BENCH_LADDER_REPS:-3}
large=${BENCH_LARGE-1024 1000}
large_limit_mb=${BENCH_LARGE_LIMIT_MB:-1024}

fixture="$build/tests/fixtures/slicegraft_fixture"
program="$build/app/slicegraft"
runner="$build/bench/slicegraft_bench_runner"
toolkit="$build/bench/slicegraft_toolkit_floor"
inflate_timing="$build/bench/slicegraft_inflate_timing"
for tool in "$fixture" "$program" "$runner" "$toolkit" "$inflate_timing"; do
  [[ -x $tool ]] || { echo "bench: $tool is missing; build first (make build)" >&2; exit 1; }
done

# The peers, each skipped with a note when it is not installed. They read the
# volume as NIfTI, written beside the Analyze pair with the same elements.
peers=()
peer_notes=()
for peer in ${BENCH_PEERS-niftitodicom plastimatch}; do
  if command -v "$peer" >/dev/null 2>&1; then
    peers+=("$peer")
  else
    peer_notes+=("$peer: not installed, skipped")
  fi
done

# The resliced volume: 384 x 384 x (2N/3) float voxels of 0.9 x 0.9 x 1.5 mm
# into the 512 x 512 x N reference of 0.7 x 0.7 x 1 mm.
readonly side=512 resliced_side=384
resliced_slices=$(( 2 * slices / 3 ))
readonly reslice_voxel=(-x0.9 -y0.9 -z1.5)
# The first file's position of the generated series: a volume on its grid.
readonly grid_first=(-120 -110 10)
readonly MB=1048576

# One set of inputs and outputs lives at a time: the main cases (series,
# three volumes each with a NIfTI copy, outputs), a rung of the ladder, or
# the large case (series, volume and output of side^2 x slices int16 each).
largest=$slices
for n in $ladder; do (( n > largest )) && largest=$n; done
need_kb=$(( largest * side * side * 2 * 8 / 1024 + 512 * 1024 ))
if [[ -n $large ]]; then
  read -r large_side large_slices <<<"$large"
  large_kb=$(( large_side * large_side * large_slices * 2 * 4 / 1024 + 512 * 1024 ))
  (( large_kb > need_kb )) && need_kb=$large_kb
fi
mkdir -p "$data"
data=$(cd "$data" && pwd)
free_kb=$(df -Pk "$data" | awk 'NR == 2 { print $4 }')
if (( free_kb < need_kb )); then
  echo "bench: $data has $(( free_kb / 1024 )) MB free, needs about $(( need_kb / 1024 )) MB" >&2
  exit 1
fi

# made: what the current phase made, removed when it ends; kept: what the
# whole run uses. Both go when the script ends.
made=()
kept=()
cleanup() { for path in "${made[@]}"; do rm -rf "$path"; done; made=(); }
trap 'cleanup; for path in "${kept[@]}"; do rm -rf "$path"; done' EXIT
# The program writes its diagnostic copy relative to the working folder, which
# holds no D: folder here.
cd "$data"

series() {  # folder slices [side]
  made+=("$data/$1")
  "$fixture" series "$1" --modality CT --rows "${3:-$side}" --columns "${3:-$side}" --slices "$2" \
    --spacing 0.7 0.7 --thickness 1 --slice-spacing 1 --syntax explicit --realistic >/dev/null
}
volume() {  # base int16|float x y z vx vy vz [--no-nifti] [--grid]
  made+=("$data/$1.hdr" "$data/$1.img" "$data/$1.nii" "$data/$1.nii.gz" "$data/$1.grid.nii" "$data/$1.grid.nii.gz")
  local args=("$@")
  [[ ${args[-1]} == --grid ]] && args=("${args[@]:0:${#args[@]}-1}" --grid "${grid_first[@]}")
  "$runner" volume "${args[@]}"
}
warm() { cat "$@" >/dev/null; }
# measure OUT_VAR REPS SETUP PROGRAM ARGS...: "median min max peak_kb cpu"
measure() {
  local -n measured_=$1
  local count=$2 setup=$3
  shift 3
  measured_=$("$runner" time "$count" --setup "$setup" -- "$@")
}
# against_floor CONV_VAR FLOOR_VAR RATIO_VAR REPS SETUP FLOOR_COMMAND PROGRAM ARGS...:
# the program (SETUP before each run) and the floor's shell command (its
# folder removed before each run) in turn, REPS times, so that each run and
# the floor beside it meet the same state of a shared machine. CONV_VAR and
# FLOOR_VAR receive "median min max peak_kb cpu" of their runs, RATIO_VAR the
# median of the REPS ratios of a run to the floor measured next to it.
against_floor() {
  local -n conversion_=$1 floor_=$2 ratio_=$3
  local count=$4 setup=$5 floor_command=$6 i
  shift 6
  local runs=() floors=()
  for (( i = 0; i < count; i++ )); do
    runs+=("$("$runner" time 1 --setup "$setup" -- "$@")")
    floors+=("$("$runner" time 1 --setup "rm -rf floor" -- sh -c "$floor_command")")
  done
  conversion_=$(printf '%s\n' "${runs[@]}" | summarise)
  floor_=$(printf '%s\n' "${floors[@]}" | summarise)
  ratio_=$(paste -d' ' <(printf '%s\n' "${runs[@]}") <(printf '%s\n' "${floors[@]}") |
    awk '{ print $1 / $6 }' | sort -g | awk '{ r[NR] = $1 } END { m = int((NR + 1) / 2); printf "%.2f", NR % 2 ? r[m] : (r[m] + r[m + 1]) / 2 }')
}
# Lines of "seconds min max peak_kb cpu" summarised as one: the median of the
# seconds and of the cpu, the least and the greatest seconds, the largest peak.
summarise() {
  awk '{ s[NR] = $1; c[NR] = $5; if (NR == 1 || $1 < lo) lo = $1; if ($1 > hi) hi = $1; if ($4 > peak) peak = $4 }
       END { n = asorted(s, NR); m = asorted(c, NR); printf "%.4f %.4f %.4f %d %.4f\n", n, lo, hi, peak, m }
       function asorted(a, n,   i, j, t) {
         for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
         return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
       }'
}
bytes_of() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }
files_of() { find "$1" -type f | wc -l; }
seconds() { awk -v s="$1" 'BEGIN { printf "%.3f", s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
float_mb() { awk -v n="$1" 'BEGIN { printf "%.0f", n * 4 / 1048576 }'; }

# The peak resident memory of a run that loads the same reference series and
# writes one 8 x 8 slice: the libraries, the data dictionary and the loaded
# reference headers. What a conversion holds beyond it is what its volume
# costs.
kept+=("$data/tiny.hdr" "$data/tiny.img" "$data/tiny_out")
"$runner" volume tiny float 8 8 1 1 1 1 --no-nifti
reference_kb() {  # reference folder
  local t
  measure t 1 "rm -rf tiny_out" "$program" -R "$1" -S tiny.img -o tiny_out
  t=($t)
  echo "${t[3]}"
}

echo "slicegraft benchmark: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "transparent huge pages: $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo unknown)"
echo "data: $data; $reps repetitions per case ($peer_reps per peer, $ladder_reps in the ladder), page cache warm"
echo

echo "generating the $side x $side x $slices reference series and the volumes..." >&2
series ref "$slices"
refs=(ref/*)
volume same16 int16 $side $side "$slices" 0.7 0.7 1 --grid
volume same32 float $side $side "$slices" 0.7 0.7 1 --grid
gzip -k -6 same16.grid.nii
volume resliced float $resliced_side $resliced_side "$resliced_slices" 0.9 0.9 1.5
gzip -k -6 resliced.nii
made+=("$data/out" "$data/floor" "$data/peer_out" "$data/tk_out")
warm ref/* same16.img same32.img resliced.img same16.nii same32.nii resliced.nii same16.grid.nii same32.grid.nii \
  same16.grid.nii.gz resliced.nii.gz
ref_kb=$(reference_kb ref)

rows=()
peer_rows=()
row() {  # label time_result floor_result ratio voxel_count
  local label=$1 t=($2) f=($3) paired=$4 voxels=$5
  rows+=("$(printf '%-34s %8s %13s %6s %8s %8s %7s %8s %10s' "$label" \
    "$(seconds "${t[0]}")" "$(seconds "${t[1]}")-$(seconds "${t[2]}")" "$(seconds "${t[4]}")" \
    "$(seconds "${f[0]}")" "$paired" \
    "$(mb "${t[3]}")" "$(float_mb "$voxels")" "$(mb $(( t[3] - ref_kb )))")")
}
# The peers on the case just measured: niftitodicom with the reference files,
# plastimatch with the reference folder (--referenced-ct).
peers_on() {  # label nifti conversion_result floor_result
  local label=$1 nifti=$2 own=($3) f=($4) peer peer_time
  for peer in "${peers[@]}"; do
    case $peer in
      niftitodicom) measure peer_time "$peer_reps" "rm -rf peer_out" niftitodicom -s -o peer_out "$nifti" "${refs[@]}" ;;
      plastimatch) measure peer_time "$peer_reps" "rm -rf peer_out" \
                     plastimatch convert --input "$nifti" --output-dicom peer_out --referenced-ct ref ;;
    esac
    local p=($peer_time)
    peer_rows+=("$(printf '%-34s %-13s %8s %6s %8s %7s %16s' "$label" "$peer" "$(seconds "${p[0]}")" \
      "$(seconds "${p[4]}")" "$(ratio "${p[0]}" "${f[0]}")" "$(mb "${p[3]}")" \
      "$(ratio "${p[0]}" "${own[0]}") x slicegraft")")
  done
}

echo "measuring the main cases..." >&2
for datatype in int16 float; do
  base=same16
  [[ $datatype == float ]] && base=same32
  label="same geometry ${side}x${side}x$slices $datatype"
  "$program" -R ref -S $base.img -o out >/dev/null 2>&1  # warm-up run
  against_floor conversion floor paired "$reps" "rm -rf out" "cat $base.img >/dev/null && cp -r ref floor" \
    "$program" -R ref -S $base.img -o out
  row "$label" "$conversion" "$floor" "$paired" $(( side * side * slices ))
  peers_on "$label" $base.nii "$conversion" "$floor"
  # The same voxels as a NIfTI file on the reference's grid.
  for nifti in $base.grid.nii; do
    "$program" -R ref -S $nifti -o out >/dev/null 2>&1
    against_floor conversion floor paired "$reps" "rm -rf out" "cat $nifti >/dev/null && cp -r ref floor" \
      "$program" -R ref -S $nifti -o out
    row "same grid ${side}x${side}x$slices $datatype ${nifti#$base.grid}" "$conversion" "$floor" "$paired" \
      $(( side * side * slices ))
  done
done

# The toolkit's own share of the same-geometry cases: its dictionary, the
# reference files loaded and saved again, no volume.
against_floor kit floor paired "$reps" "rm -rf tk_out" "cat same16.img >/dev/null && cp -r ref floor" \
  "$toolkit" ref tk_out
row "toolkit alone, as same geometry" "$kit" "$floor" "$paired" 0

rm -rf out
"$program" -R ref -S resliced.img -o out "${reslice_voxel[@]}" >/dev/null 2>&1
out_files=$(files_of out)
out_bytes=$(bytes_of out)
label="resliced ${resliced_side}x${resliced_side}x$resliced_slices float"
resliced_floor="cat resliced.img ref/* >/dev/null && \"$runner\" write floor $out_files $out_bytes"
against_floor conversion floor paired "$reps" "rm -rf out" "$resliced_floor" \
  "$program" -R ref -S resliced.img -o out "${reslice_voxel[@]}"
row "$label" "$conversion" "$floor" "$paired" $(( resliced_side * resliced_side * resliced_slices ))
peers_on "$label" resliced.nii "$conversion" "$floor"
against_floor kit floor paired "$reps" "rm -rf tk_out" "$resliced_floor" \
  "$toolkit" ref tk_out "$out_files" $resliced_side $resliced_side
row "toolkit alone, as resliced" "$kit" "$floor" "$paired" 0

# The .nii.gz cases (gzip -6): each run beside the same run on the .nii and
# one zlib inflate of the file alone (gzip -dc), in turn, REPS times, so
# that all three meet the same state of the machine; then zlib's inflate
# against ISA-L's on the file (CPU time), and the peers on the .nii.gz.
gz_rows=()
gz_case() {  # label nifti.gz ARGS...
  local label=$1 gz=$2 i
  shift 2
  local runs=() niis=() inflates=()
  "$program" -R ref -S "$gz" -o out "$@" >/dev/null 2>&1
  for (( i = 0; i < reps; i++ )); do
    runs+=("$("$runner" time 1 --setup "rm -rf out" -- "$program" -R ref -S "$gz" -o out "$@")")
    niis+=("$("$runner" time 1 --setup "rm -rf out" -- "$program" -R ref -S "${gz%.gz}" -o out "$@")")
    inflates+=("$("$runner" time 1 --setup true -- sh -c "gzip -dc $gz >/dev/null")")
  done
  local g=($(printf '%s\n' "${runs[@]}" | summarise)) n=($(printf '%s\n' "${niis[@]}" | summarise))
  local z=($(printf '%s\n' "${inflates[@]}" | summarise)) kinds=($("$inflate_timing" "$gz" 3))
  local bound=$(awk -v n="${n[0]}" -v z="${z[0]}" 'BEGIN { printf "%.4f", 1.2 * (n + z) }')
  gz_rows+=("$(printf '%-34s %8s %8s %8s %8s %6s %7s %7s %6s %7s %10s' "$label" "$(seconds "${g[0]}")" \
    "$(seconds "${n[0]}")" "$(seconds "${z[0]}")" "$(seconds "$bound")" "$(ratio "${g[0]}" "$bound")" \
    "$(seconds "${kinds[1]}")" "$(seconds "${kinds[3]}")" "$(ratio "${kinds[1]}" "${kinds[3]}")" \
    "$(mb "${g[3]}")" "$(mb $(( g[3] - ref_kb )))")")
  peers_on "$label" "$gz" "${g[*]}" "${z[*]}"
}
gz_case "same grid ${side}x${side}x$slices int16 .nii.gz" same16.grid.nii.gz
gz_case "off grid ${resliced_side}x${resliced_side}x$resliced_slices float .nii.gz" resliced.nii.gz
cleanup

# The start: a one-slice conversion, the cost that every run pays once.
series ref 1
volume same16 int16 $side $side 1 0.7 0.7 1 --no-nifti
made+=("$data/out")
warm ref/* same16.img
measure start "$ladder_reps" "rm -rf out" "$program" -R ref -S same16.img -o out
start=($start)
cleanup

# The start of a NIfTI run, for the NIfTI ladder.
series ref 1
volume same16 int16 $side $side 1 0.7 0.7 1 --no-nifti --grid
made+=("$data/out")
warm ref/* same16.grid.nii
measure nifti_start "$ladder_reps" "rm -rf out" "$program" -R ref -S same16.grid.nii -o out
nifti_start=($nifti_start)
cleanup

ladder_rows=()
nifti_ladder_rows=()
first_nifti_beyond=
first_per_slice=
first_beyond=
previous_n=
previous_s=
for n in $ladder; do
  echo "ladder: N = $n..." >&2
  series ref "$n"
  volume same16 int16 $side $side "$n" 0.7 0.7 1 --no-nifti --grid
  made+=("$data/out")
  warm ref/* same16.img same16.grid.nii
  "$program" -R ref -S same16.img -o out >/dev/null 2>&1
  measure conversion "$ladder_reps" "rm -rf out" "$program" -R ref -S same16.img -o out
  t=($conversion)
  per_slice=$(awk -v s="${t[0]}" -v n="$n" 'BEGIN { printf "%.3f", s * 1000 / n }')
  [[ -z $first_per_slice ]] && first_per_slice=$per_slice
  # Each slice's share once the start is paid: (time(N) - time(1)) / (N - 1).
  beyond=$(awk -v s="${t[0]}" -v s1="${start[0]}" -v n="$n" 'BEGIN { printf "%.3f", (s - s1) * 1000 / (n - 1) }')
  [[ -z $first_beyond ]] && first_beyond=$beyond
  # The cost of each slice added since the rung before.
  step=-
  [[ -n $previous_n ]] && step=$(awk -v a="$previous_s" -v b="${t[0]}" -v m="$previous_n" -v n="$n" \
    'BEGIN { printf "%.3f", (b - a) * 1000 / (n - m) }')
  previous_n=$n
  previous_s=${t[0]}
  rung_ref_kb=$(reference_kb ref)
  ladder_rows+=("$(printf '%6s %9s %9s %9s %11s %9s %9s %8s %7s %11s' "$n" "$(seconds "${t[0]}")" "$per_slice" \
    "$(ratio "$per_slice" "$first_per_slice")" "$beyond" "$(ratio "$beyond" "$first_beyond")" "$step" \
    "$(mb "${t[3]}")" "$(float_mb $(( n * side * side )))" "$(mb $(( t[3] - rung_ref_kb )))")")
  "$program" -R ref -S same16.grid.nii -o out >/dev/null 2>&1
  measure conversion "$ladder_reps" "rm -rf out" "$program" -R ref -S same16.grid.nii -o out
  t=($conversion)
  beyond=$(awk -v s="${t[0]}" -v s1="${nifti_start[0]}" -v n="$n" 'BEGIN { printf "%.3f", (s - s1) * 1000 / (n - 1) }')
  [[ -z $first_nifti_beyond ]] && first_nifti_beyond=$beyond
  nifti_ladder_rows+=("$(printf '%6s %9s %9s %11s %9s %8s %7s %11s' "$n" "$(seconds "${t[0]}")" \
    "$(awk -v s="${t[0]}" -v n="$n" 'BEGIN { printf "%.3f", s * 1000 / n }')" "$beyond" \
    "$(ratio "$beyond" "$first_nifti_beyond")" "$(mb "${t[3]}")" "$(float_mb $(( n * side * side )))" \
    "$(mb $(( t[3] - rung_ref_kb )))")")
  cleanup
done

large_row=
large_nifti_row=
large_gz_row=
if [[ -n $large ]]; then
  echo "large case: ${large_side}x${large_side}x$large_slices int16..." >&2
  series ref "$large_slices" "$large_side"
  volume large int16 "$large_side" "$large_side" "$large_slices" 0.7 0.7 1 --no-nifti --grid
  made+=("$data/out" "$data/floor")
  limit_kb=$(( large_limit_mb * 1024 ))
  # One row: the conversion of FILE under the address-space limit beside the
  # floor of reading it (READ) and copying the reference.
  large_case() {
    local label=$1 file=$2 read=$3 t f
    measure floor 1 "rm -rf floor" sh -c "$read >/dev/null && cp -r ref floor"
    rm -rf floor
    if measure conversion 1 "rm -rf out" sh -c "ulimit -v $limit_kb && exec \"$program\" -R ref -S $file -o out"; then
      t=($conversion)
      f=($floor)
      printf '%-34s %8s %8s %8s %7s %8s %10s %6s' "$label" \
        "$(seconds "${t[0]}")" "$(seconds "${f[0]}")" "$(ratio "${t[0]}" "${f[0]}")" "$(mb "${t[3]}")" \
        "$(float_mb $(( large_side * large_side * large_slices )))" "$large_limit_mb" "$(files_of out)"
    else
      printf '%s' "$label: the conversion failed under ulimit -v $limit_kb"
    fi
    rm -rf out
  }
  large_row=$(large_case "${large_side}x${large_side}x$large_slices int16" large.img "cat large.img")
  large_nifti_row=$(large_case "${large_side}x${large_side}x$large_slices int16 .nii" large.grid.nii \
    "cat large.grid.nii")
  gzip -6 large.grid.nii
  large_gz_row=$(large_case "${large_side}x${large_side}x$large_slices int16 .nii.gz" large.grid.nii.gz \
    "gzip -dc large.grid.nii.gz")
  cleanup
fi

echo "Conversion against the floor (times in s: median, min-max of the runs; memory in MB)"
printf '%-34s %8s %13s %6s %8s %8s %7s %8s %10s\n' case median spread cpu floor ratio peakRSS "volume" "beyond-ref"
for line in "${rows[@]}"; do echo "$line"; done
echo
echo "Peers on the same cases (median s; cpu s; memory in MB)"
printf '%-34s %-13s %8s %6s %8s %7s %16s\n' case peer median cpu ratio peakRSS "vs slicegraft"
for line in "${peer_rows[@]}"; do echo "$line"; done
for note in "${peer_notes[@]}"; do echo "$note"; done
echo
echo "Same-geometry ladder (${side}x${side}xN int16 volume; ms per slice; memory in MB)"
printf '%6s %9s %9s %9s %11s %9s %9s %8s %7s %11s\n' N "median s" ms/slice "vs first" "ms/slice-1" "vs first" \
  ms/added peakRSS "volume" "beyond-ref"
for line in "${ladder_rows[@]}"; do echo "$line"; done
echo "start (one ${side}x${side} slice): $(seconds "${start[0]}") s"
echo
echo "The same ladder as NIfTI files on the reference's grid (rows stored from the last, as dcm2niix stores them)"
printf '%6s %9s %9s %11s %9s %8s %7s %11s\n' N "median s" ms/slice "ms/slice-1" "vs first" peakRSS "volume" "beyond-ref"
for line in "${nifti_ladder_rows[@]}"; do echo "$line"; done
echo "start (one ${side}x${side} slice, .nii): $(seconds "${nifti_start[0]}") s"
echo
echo ".nii.gz (gzip -6) against the same run on the .nii and one zlib inflate of the file (median s; memory in MB)"
printf '%-34s %8s %8s %8s %8s %6s %7s %7s %6s %7s %10s\n' case .nii.gz .nii inflate bound ratio zlib-cpu isal-cpu \
  zlib/isal peakRSS beyond-ref
for line in "${gz_rows[@]}"; do echo "$line"; done
if [[ -n $large ]]; then
  echo
  echo "Large case under ulimit -v (same geometry; times in s, memory in MB)"
  printf '%-34s %8s %8s %8s %7s %8s %10s %6s\n' case time floor ratio peakRSS "volume" "limit" files
  echo "$large_row"
  echo "$large_nifti_row"
  echo "$large_gz_row"
fi
echo
echo "same grid: the same voxels as a NIfTI file on the reference's grid, rows stored from the last as"
echo "       dcm2niix stores them, placed by its header"
echo ".nii.gz: the file compressed with gzip -6; bound: 1.2 x (the .nii run + gzip -dc of the file); ratio:"
echo "       the .nii.gz run over the bound; zlib-cpu, isal-cpu: CPU time of each inflate over the whole file"
echo "       (slicegraft_inflate_timing); the large .nii.gz's floor: gzip -dc of it plus cp -r of the reference;"
echo "       the peers' ratio on a .nii.gz: over the gzip -dc of the file"
echo "floor: cat of the image file to /dev/null plus cp -r of the reference folder (same geometry),"
echo "       or plus cat of the reference files and writing the output's byte count into as many"
echo "       files (resliced)"
echo "ratio: the median of each run's time over that of the floor measured right after it (the two"
echo "       alternate, so that both meet the same state of the machine)"
echo "toolkit alone: the toolkit's data dictionary, the reference files loaded as the program loads"
echo "       them and saved again with new pixel data (same geometry: each file; resliced: the first,"
echo "       once per output slice): what a conversion costs before it reads a voxel"
echo "cpu: user + system time of the run (median)"
echo "volume: the size of the volume as single-precision voxels, which the program never holds"
echo "beyond-ref: peak RSS beyond that of a run that loads the same reference series and writes"
echo "       one 8 x 8 slice (the libraries, the dictionary and the reference headers)"
echo "peers: niftitodicom -s -o DIR VOL.nii REF/*; plastimatch convert --input VOL.nii"
echo "       --output-dicom DIR --referenced-ct REF (they may use several threads; slicegraft uses one)"
echo "ms/slice-1: (time(N) - time(1)) / (N - 1), each slice's share once the start is paid"
echo "ms/added: (time(N) - time(previous N)) / (N - previous N), the cost of one more slice"

# A segmentation beside the image series: a label map of BENCH_SEGMENTATION
# ("SIDE SLICES LABELS", default "512 300 12"; empty to leave it out) on a
# reference of the same grid, written as one Segmentation object
# (--segmentation) and as an image series of its values (--keep-values), each
# measured BENCH_REPS times. The labels are balls of radius SIDE x 5/64
# voxels (40 for 512), on a 4 x 3 grid across the plane, one after another
# along the slices.
segmentation_case() {  # "side slices labels"
  local seg_side seg_slices seg_labels mode t notes seg_ref_kb lines=()
  read -r seg_side seg_slices seg_labels <<<"$1"
  echo "segmentation: ${seg_side}x${seg_side}x$seg_slices label map of $seg_labels labels..." >&2
  series ref "$seg_slices" "$seg_side"
  made+=("$data/labels.hdr" "$data/labels.img" "$data/out")
  /usr/bin/python3 - "$seg_side" "$seg_slices" "$seg_labels" <<'PY'
import sys
import nibabel
import numpy
side, slices, labels = (int(v) for v in sys.argv[1:])
radius = side * 5 // 64
volume = numpy.zeros((side, side, slices), numpy.uint8)
x, y, z = numpy.ogrid[0:side, 0:side, 0:slices]
step = (slices - 2 * radius - 10) / max(labels - 1, 1)
for k in range(labels):
    centre = (side * (2 * (k % 4) + 1) // 8, side * (2 * (k // 4 % 3) + 1) // 6, radius + 5 + round(k * step))
    volume[(x - centre[0]) ** 2 + (y - centre[1]) ** 2 + (z - centre[2]) ** 2 <= radius ** 2] = k + 1
nibabel.AnalyzeImage(volume, numpy.diag([0.7, 0.7, 1.0, 1.0])).to_filename("labels.img")
PY
  warm ref/* labels.img
  seg_ref_kb=$(reference_kb ref)
  for mode in --segmentation --keep-values; do
    notes=$("$program" -R ref -S labels.img -o out $mode 2>&1 >/dev/null)  # warm-up run
    measure t "$reps" "rm -rf out" "$program" -R ref -S labels.img -o out $mode
    t=($t)
    lines+=("$(printf '%-34s %8s %13s %6s %7s %10s %6s %9s  %s' "$mode" "$(seconds "${t[0]}")" \
      "$(seconds "${t[1]}")-$(seconds "${t[2]}")" "$(seconds "${t[4]}")" "$(mb "${t[3]}")" \
      "$(mb $(( t[3] - seg_ref_kb )))" "$(files_of out)" \
      "$(awk -v b="$(bytes_of out)" 'BEGIN { printf "%.1f", b / 1048576 }')" \
      "$(grep -o 'in [0-9]* frames' <<<"$notes" || true)")")
  done
  cleanup
  echo
  echo "A segmentation beside the image series (${seg_side}x${seg_side}x$seg_slices uint8 label map of $seg_labels" \
    "labels, centred on the reference's grid; times in s, memory and output in MB)"
  printf '%-34s %8s %13s %6s %7s %10s %6s %9s\n' run median spread cpu peakRSS beyond-ref files output
  for line in "${lines[@]}"; do echo "$line"; done
}
if [[ -n ${BENCH_SEGMENTATION-512 300 12} ]]; then
  segmentation_case "${BENCH_SEGMENTATION-512 300 12}"
fi
