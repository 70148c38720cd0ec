#!/usr/bin/env bash
# The benchmark: conversion time and peak memory in both modes against the floor
# (the I/O that the job cannot avoid), and a ladder of series lengths in
# same-geometry mode. Usage: run.sh BUILD_DIR [DATA_DIR]
#
# DATA_DIR (default BUILD_DIR/bench-data) receives the generated series, volumes
# and outputs; everything the script makes there is removed when it ends.
# Environment: BENCH_SLICES (N of the main cases, default 300), BENCH_REPS
# (repetitions of each measurement, default 5), BENCH_LADDER (default
# "50 100 200 400 800"), BENCH_LADDER_REPS (default 3).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
data=${2:-$build/bench-data}
slices=${BENCH_SLICES:-300}
reps=${BENCH_REPS:-5}
ladder=${BENCH_LADDER:-50 100 200 400 800}
ladder_reps=${BENCH_LADDER_REPS:-3}

fixture="$build/tests/fixtures/slicegraft_fixture"
program="$build/app/slicegraft"
runner="$build/bench/slicegraft_bench_runner"
for tool in "$fixture" "$program" "$runner"; do
  [[ -x $tool ]] || { echo "bench: $tool is missing; build first (make build)" >&2; exit 1; }
done

# The resliced volume: 384 x 384 x (2N/3) float voxels of 0.9 x 0.9 x 1.5 mm
# into the 512 x 512 x N reference of 0.7 x 0.7 x 1 mm.
readonly side=512 resliced_side=384
resliced_slices=$(( 2 * slices / 3 ))
readonly reslice_voxel=(-x0.9 -y0.9 -z1.5)
readonly MB=1048576

# An N = 800 series with its volume and output is about 1.3 GB; the main cases
# about 1 GB; one set lives at a time.
largest=$slices
for n in $ladder; do (( n > largest )) && largest=$n; done
need_kb=$(( largest * side * side * 2 * 4 / 1024 + 512 * 1024 ))
mkdir -p "$data"
data=$(cd "$data" && pwd)
free_kb=$(df -Pk "$data" | awk 'NR == 2 { print $4 }')
if (( free_kb < need_kb )); then
  echo "bench: $data has $(( free_kb / 1024 )) MB free, needs about $(( need_kb / 1024 )) MB" >&2
  exit 1
fi

made=()
cleanup() { for path in "${made[@]}"; do rm -rf "$path"; done; }
trap cleanup EXIT
# The program writes its diagnostic copy relative to the working folder, which
# holds no D: folder here.
cd "$data"

series() {  # folder slices
  made+=("$data/$1")
  "$fixture" series "$1" --modality CT --rows $side --columns $side --slices "$2" \
    --spacing 0.7 0.7 --thickness 1 --slice-spacing 1 --syntax explicit --realistic >/dev/null
}
volume() {  # base datatype x y z
  made+=("$data/$1.hdr" "$data/$1.img")
  "$fixture" analyze "$1" --dims "$3" "$4" "$5" --datatype "$2" --pattern sphere >/dev/null
}
warm() { cat "$@" >/dev/null; }
# measure OUT_VAR REPS SETUP PROGRAM ARGS...: "median min max peak_kb"
measure() {
  local -n result=$1
  local count=$2 setup=$3
  shift 3
  result=$("$runner" time "$count" --setup "$setup" -- "$@")
}
bytes_of() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }
files_of() { find "$1" -type f | wc -l; }
seconds() { awk -v s="$1" 'BEGIN { printf "%.3f", s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
float_mb() { awk -v n="$1" 'BEGIN { printf "%.0f", n * 4 / 1048576 }'; }

echo "slicegraft benchmark: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "transparent huge pages: $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo unknown)"
echo "data: $data; $reps repetitions per case ($ladder_reps in the ladder), page cache warm"
echo

echo "generating the $side x $side x $slices reference series and the volumes..." >&2
series ref "$slices"
volume same16 4 $side $side "$slices"
volume same32 16 $side $side "$slices"
volume resliced 16 $resliced_side $resliced_side "$resliced_slices"
made+=("$data/out" "$data/floor")
warm ref/* same16.img same32.img resliced.img

rows=()
row() {  # label time_result floor_result voxel_count
  local label=$1 t=($2) f=($3) voxels=$4
  local over=$(( t[3] / 1024 - voxels * 4 / MB ))
  rows+=("$(printf '%-34s %8s %13s %6s %8s %8s %7s %8s %10s' "$label" \
    "$(seconds "${t[0]}")" "$(seconds "${t[1]}")-$(seconds "${t[2]}")" "$(seconds "${t[4]}")" \
    "$(seconds "${f[0]}")" "$(ratio "${t[0]}" "${f[0]}")" \
    "$(mb "${t[3]}")" "$(float_mb "$voxels")" "$over")")
}

echo "measuring the main cases..." >&2
for datatype in 16 32; do
  image=same$datatype.img
  label="same geometry ${side}x${side}x$slices int16"
  [[ $datatype == 32 ]] && label="same geometry ${side}x${side}x$slices float"
  "$program" -R ref -S "$image" -o out >/dev/null 2>&1  # warm-up run
  measure conversion "$reps" "rm -rf out" "$program" -R ref -S "$image" -o out
  measure floor "$reps" "rm -rf floor" sh -c "cat $image >/dev/null && cp -r ref floor"
  row "$label" "$conversion" "$floor" $(( side * side * slices ))
done

rm -rf out
"$program" -R ref -S resliced.img -o out "${reslice_voxel[@]}" >/dev/null 2>&1
out_files=$(files_of out)
out_bytes=$(bytes_of out)
measure conversion "$reps" "rm -rf out" "$program" -R ref -S resliced.img -o out "${reslice_voxel[@]}"
measure floor "$reps" "rm -rf floor" \
  sh -c "cat resliced.img ref/* >/dev/null && \"$runner\" write floor $out_files $out_bytes"
row "resliced ${resliced_side}x${resliced_side}x$resliced_slices float" "$conversion" "$floor" \
  $(( resliced_side * resliced_side * resliced_slices ))
cleanup
made=()

ladder_rows=()
first_per_slice=
previous_n=
previous_s=
for n in $ladder; do
  echo "ladder: N = $n..." >&2
  series ref "$n"
  volume same16 4 $side $side "$n"
  made+=("$data/out")
  warm ref/* same16.img
  "$program" -R ref -S same16.img -o out >/dev/null 2>&1
  measure conversion "$ladder_reps" "rm -rf out" "$program" -R ref -S same16.img -o out
  t=($conversion)
  per_slice=$(awk -v s="${t[0]}" -v n="$n" 'BEGIN { printf "%.3f", s * 1000 / n }')
  [[ -z $first_per_slice ]] && first_per_slice=$per_slice
  over=$(( t[3] / 1024 - n * side * side * 4 / MB ))
  # The cost of each slice added since the rung before: free of the run's fixed
  # start-up, it shows whether a slice costs more in a longer series.
  step=-
  [[ -n $previous_n ]] && step=$(awk -v a="$previous_s" -v b="${t[0]}" -v m="$previous_n" -v n="$n" \
    'BEGIN { printf "%.3f", (b - a) * 1000 / (n - m) }')
  previous_n=$n
  previous_s=${t[0]}
  ladder_rows+=("$(printf '%6s %10s %10s %9s %12s %8s %7s %10s' "$n" "$(seconds "${t[0]}")" "$per_slice" \
    "$(ratio "$per_slice" "$first_per_slice")" "$step" "$(mb "${t[3]}")" "$(float_mb $(( n * side * side )))" "$over")")
  cleanup
  made=()
done

echo "Conversion against the floor (times in s: median, min-max of the runs; memory in MB)"
printf '%-34s %8s %13s %6s %8s %8s %7s %8s %10s\n' case median spread cpu floor ratio peakRSS "volume" "RSS-volume"
for line in "${rows[@]}"; do echo "$line"; done
echo
echo "Same-geometry ladder (${side}x${side}xN int16 volume; ms per slice; memory in MB)"
printf '%6s %10s %10s %9s %12s %8s %7s %10s\n' N "median s" "ms/slice" "vs first" "ms/added" peakRSS "volume" "RSS-volume"
for line in "${ladder_rows[@]}"; do echo "$line"; done
echo
echo "floor: cat of the image file to /dev/null plus cp -r of the reference folder (same geometry),"
echo "       or plus cat of the reference files and writing the output's byte count into as many"
echo "       files (resliced)"
echo "cpu: user + system time of the run (median)"
echo "volume: the float volume's size; RSS-volume: what the run holds beyond it"
echo "ms/added: (time(N) - time(previous N)) / (N - previous N), the cost of one more slice"
