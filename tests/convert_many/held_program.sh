#!/usr/bin/env bash
# Stands in for the program in the tests of convert-many: notes the working
# folder it was started in, runs the real program, and for an output whose
# name is a line of $SLICEGRAFT_TEST_HOLD then tells the test (a line on the
# FIFO $SLICEGRAFT_TEST_READY) and waits on a FIFO nobody opens, so that the
# run can be killed at a known point.
set -u
echo "working folder: $PWD ($(ls -A | wc -l) entries)" >&2
"$SLICEGRAFT_TEST_REAL" "$@"
status=$?

output=
previous=
for argument in "$@"; do
  [[ $previous == -o ]] && output=$argument
  previous=$argument
done
if [[ -n ${SLICEGRAFT_TEST_HOLD:-} ]] && grep -qxF -- "${output##*/}" "$SLICEGRAFT_TEST_HOLD"; then
  echo "${output##*/}" >"$SLICEGRAFT_TEST_READY"
  : <"$SLICEGRAFT_TEST_NEVER"
fi
exit "$status"
