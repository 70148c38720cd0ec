#!/usr/bin/env bash
# Checks that every C++ file of the git checkout is formatted as the tree's
# .clang-format says (clang-format 14, whose output the tree is kept in).
# Exit 0 when it is, 1 when a file is not (clang-format names each place), 77
# when it cannot check (not a git checkout, or no clang-format 14): then it
# says why, and under CI=true that is a failure (1) too.
set -euo pipefail
cd "$(dirname "$0")/.."
readonly wanted_major=14

cannot_check() {
  if [[ ${CI:-} == true ]]; then
    echo "check-format: $1; CI needs the check" >&2
    exit 1
  fi
  echo "check-format: skipped: $1" >&2
  exit 77
}

command -v git >/dev/null 2>&1 || cannot_check "git is not installed"
if ! problem=$(git rev-parse --is-inside-work-tree 2>&1 >/dev/null); then
  cannot_check "$PWD is not a git checkout that git reads${problem:+ ($(head -1 <<<"$problem"))}"
fi
format=$(command -v "clang-format-$wanted_major" || command -v clang-format || true)
[[ -n $format ]] || cannot_check "clang-format is not installed"
version=$("$format" --version)
[[ $version =~ version\ ([0-9]+) ]] || cannot_check "cannot tell the version of $format ($version)"
[[ ${BASH_REMATCH[1]} == "$wanted_major" ]] ||
  cannot_check "$format is version ${BASH_REMATCH[1]}, the tree is formatted by $wanted_major"

# Files deleted in the work tree but not yet in the index are not checked.
if ! git ls-files -z -- '*.cpp' '*.h' |
  while IFS= read -r -d '' file; do
    if [[ -f $file ]]; then printf '%s\0' "$file"; fi
  done |
  xargs -0 -r "$format" --dry-run --Werror; then
  echo "check-format: the places above are not formatted as .clang-format says;" \
    "git ls-files '*.cpp' '*.h' | xargs clang-format -i formats them" >&2
  exit 1
fi
