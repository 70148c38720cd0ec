#!/usr/bin/env bash
# Runs every fuzz target for a bounded time:
#   bash fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]   (default 60)
# FUZZ_TARGETS="name ..." runs only those targets; FUZZ_JOBS=N runs N of them
# at a time (default 1: one after the other), each still for SECONDS.
# BUILD_DIR is a build configured with -DSLICEGRAFT_FUZZ=ON. The seed corpora
# are made anew by the fixture generator; what each target finds to be new
# stays in BUILD_DIR/fuzz-corpus/<target>/ for the next run. Fails on any
# crash, leak, sanitizer report, out-of-memory or time-out; the input that
# caused it is left in BUILD_DIR/fuzz-artifacts/<target>/ (keep it under
# tests/fuzz_regressions/<target>/ once the fault is fixed).
set -euo pipefail

build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]}
seconds=${2:-60}
targets=(${FUZZ_TARGETS:-analyze_pair command_line decimal_readers series_writers nifti_reader nesting_scan})
# The longest input of each target: an argument vector may be long (the
# command line refuses long arguments), a DICOM seed takes a few kilobytes.
declare -A max_len=([analyze_pair]=4096 [command_line]=16384 [decimal_readers]=4096 [series_writers]=16384
  [nifti_reader]=4096 [nesting_scan]=16384)
# A target that may allocate no more than its input can hold: any single
# allocation above this is a finding (a 4096-byte gzip file holds at most
# 4096 x 1032 bytes). The toolkit reads a value of a deflated data set whole,
# and allocates the length it claims first (up to 4 GiB, with a null result on
# failure): such a claim is the toolkit's and touches little memory, so the
# nesting target counts only what it really holds against rss_limit_mb.
declare -A malloc_limit_mb=([nifti_reader]=16 [nesting_scan]=4100)
# A single input that takes this long counts as a hang.
per_input_timeout=10
rss_limit_mb=2048

corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
logs=$build/fuzz-logs
mkdir -p "$corpus" "$artifacts" "$logs"

# The targets' scratch files go to memory when the machine has it.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
# Every undefined-behaviour report ends the run, as every address report does.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1

"$build/fuzz/slicegraft_fuzz_seeds" "$corpus"

# Runs one target; its exit status goes to $logs/<target>.status.
run_target() {
  local target=$1 status=0
  mkdir -p "$corpus/$target" "$artifacts/$target"
  echo "fuzz: $target for ${seconds}s" >&2
  # -close_fd_mask=2 keeps the program's own progress and error lines out of
  # the log; libFuzzer and the sanitizers still report there.
  "$build/fuzz/fuzz_$target" \
    -max_total_time="$seconds" -timeout="$per_input_timeout" -rss_limit_mb="$rss_limit_mb" \
    -max_len="${max_len[$target]}" -malloc_limit_mb="${malloc_limit_mb[$target]:-$rss_limit_mb}" \
    -print_final_stats=1 -close_fd_mask=2 \
    -artifact_prefix="$artifacts/$target/" "$corpus/$target" >"$logs/$target.log" 2>&1 || status=$?
  echo "$status" >"$logs/$target.status"
}

jobs=${FUZZ_JOBS:-1}
rm -f "$logs"/*.status
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait

failed=()
summary=()
for target in "${targets[@]}"; do
  log=$logs/$target.log
  status=$(cat "$logs/$target.status" 2>/dev/null || echo "?")
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" != 0 ] || grep -qE 'runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|ERROR: libFuzzer' "$log"; then
    failed+=("$target")
    echo "fuzz: $target FAILED (exit status $status); the end of $log:" >&2
    tail -n 40 "$log" >&2
  fi
  summary+=("$(printf '%-16s %12s executions in %ss' "$target" "${executions:-?}" "$seconds")")
done

printf 'fuzz: %s\n' "${summary[@]}" >&2
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in ${failed[*]}; inputs in $artifacts" >&2
  exit 1
fi
echo "fuzz: no finding" >&2
