#!/usr/bin/env bash
# Lists the include edges between the library folders: one line "FROM -> TO
# (N files)" for every folder whose non-test code includes a header of
# another folder. Folders are the top-level ones, with volume/analyze,
# volume/nifti and reference/nesting apart. With a folder name as argument,
# only the edges that leave it.
set -euo pipefail
cd "$(dirname "$0")/.."
folder_of() {
  case $1 in
    volume/analyze/* | volume/nifti/* | reference/nesting/*) echo "${1%/*}" | cut -d/ -f1,2 ;;
    *) echo "${1%%/*}" ;;
  esac
}
for file in $(git ls-files '*.h' '*.cpp' | grep -E '^(common|dicom|volume|pixels|geometry|reference|writing|preview|app)/' |
  grep -v '/tests/'); do
  from=$(folder_of "$file")
  [[ $# -eq 0 || $from == "$1" ]] || continue
  (grep -oE '^#include "[a-z_]+(/[a-z_]+)*/[a-z_0-9]+\.h"' "$file" | sed -E 's/^#include "(.*)"/\1/' || true) |
    while read -r header; do
      to=$(folder_of "$header")
      if [[ $to != "$from" ]]; then echo "$from -> $to $file"; fi
    done
done | awk '{ key = $1 " -> " $3; if (!seen[key "|" $4]++) count[key]++ } END { for (k in count) printf "%s (%d files)\n", k, count[k] }' | sort
