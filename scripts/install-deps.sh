#!/usr/bin/env bash
# Installs the Debian packages that a set of targets needs, when any of them
# is missing. Runs apt-get as root, or through sudo otherwise.
#   bash scripts/install-deps.sh [--check] [SET...]   (default: test)
# --check installs nothing: it names the missing packages and what installs
# them, and exits 1 when any is missing (the targets that do not install).
# build: the program, the fixture generator, the benchmark's runner and the
#        manual page (make build, make bench);
# demo:  build, and the toolkit's tools that the demo shows the output with;
# test:  build, the test framework, the clang build, and the peers that read
#        the output back (make test and make deps; the other build and test
#        targets check for them);
# fuzz:  build, and clang with its sanitizer and libFuzzer runtimes (make fuzz
#        checks for them; make test TEST_FUZZ_SECONDS=N installs them).
set -euo pipefail

build_packages=(
  build-essential cmake make
  libdcmtk-dev libnewmat10-dev libnifti2-dev zlib1g-dev libisal-dev libpng-dev
)
demo_packages=(dcmtk)
test_packages=(
  libgtest-dev clang
  dcmtk dcm2niix dicom3tools
  orthanc curl iproute2
  python3 python3-pydicom python3-nibabel python3-numpy python3-pil
  parallel
  util-linux mount groff-base man-db
)
fuzz_packages=(clang libclang-rt-dev)

check_only=false
if [[ ${1:-} == --check ]]; then
  check_only=true
  shift
fi
sets=("${@:-test}")

packages=("${build_packages[@]}")
for set in "${sets[@]}"; do
  case $set in
    build) ;;
    demo) packages+=("${demo_packages[@]}") ;;
    test) packages+=("${test_packages[@]}") ;;
    fuzz) packages+=("${fuzz_packages[@]}") ;;
    *) echo "install-deps: unknown set $set (build, demo, test or fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
declare -A seen=()
for p in "${packages[@]}"; do
  [[ -n ${seen[$p]:-} ]] && continue
  seen[$p]=1
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if $check_only; then
  echo "install-deps: missing Debian packages: ${missing[*]}" >&2
  also=""
  [[ " ${sets[*]} " == *" test "* ]] && also=" (as do \`make deps\` and \`make test\`)"
  [[ " ${sets[*]} " == *" fuzz "* ]] && also=" (as does \`make test TEST_FUZZ_SECONDS=N\`)"
  echo "install-deps: \`bash scripts/install-deps.sh ${sets[*]}\` installs them$also" >&2
  exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}" >&2
"${as_root[@]}" apt-get update </dev/null
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
# The archive test starts its own private Orthanc; the system service that the
# package installs would listen on every address for anyone's stores.
if [[ " ${missing[*]} " == *" orthanc "* ]] && [ -d /run/systemd/system ]; then
  "${as_root[@]}" systemctl disable --now orthanc >/dev/null 2>&1 || true
fi
