#!/usr/bin/env bash
# Reproducibility check: builds the packages of the committed HEAD twice, from two clones in
# folders of different names and depths, one after the other, with another umask, time zone,
# locale and number of build jobs, and compares them byte for byte. On a difference diffoscope
# (Debian: diffoscope, or diffoscope-minimal, which the script installs then when run as root)
# shows where. The packages of the first build and their sums, SHA256SUMS, are left in
# build/release.
#
#   bash .ci/reproducible.sh           every package: the five .debs, both ZIPs, the npm package
#   bash .ci/reproducible.sh --quick   the amd64 .deb, both ZIPs and the npm package only, where
#                                      the Linux cross compilers are missing
#
# CI runs the first form (about 75 s on 2 cores, the cross suites having filled Emscripten's
# cache). Every time in the packages is the release's date in CHANGELOG.md (SOURCE_DATE_EPOCH,
# set by the build's CPack configuration unless the environment sets one). Needs what the
# presets need (README), git, strip-nondeterminism, and npm for the npm package.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

PRESETS=(default windows web)
if [[ $# -eq 0 ]]; then
  PRESETS+=(aarch64 i686 armhf s390x)
elif [[ $1 != --quick || $# -gt 1 ]]; then
  echo "usage: $0 [--quick]" >&2
  exit 2
fi

# The commit both builds take, named once: the branch may move while they run.
COMMIT=$(git rev-parse HEAD)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
JOBS=$(nproc)

fail() {
  echo "reproducible: FAIL: $*" >&2
  exit 1
}

# build CLONE OUT: clones COMMIT into CLONE, builds every preset's packages there and copies them
# into OUT. The caller's environment (umask, TZ, locale, JOBS) is the build's.
build() {
  local clone=$1 out=$2 preset folder
  mkdir -p "$(dirname "$clone")" "$out"
  git clone --quiet --no-hardlinks "$ROOT" "$clone"
  git -C "$clone" checkout --quiet --detach "$COMMIT"
  for preset in "${PRESETS[@]}"; do
    folder=$clone/build/$preset
    echo "== reproducible: $preset in $clone (umask $(umask), TZ=${TZ:-}, LC_ALL=${LC_ALL:-}, $JOBS jobs) =="
    (cd "$clone" && cmake --preset "$preset" -DRTL_BUILD_TESTS=OFF >/dev/null)
    cmake --build "$folder" -j "$JOBS" >/dev/null
    (cd "$folder" && cpack >/dev/null)
    if [[ $preset == web ]]; then
      cmake --build "$folder" -j "$JOBS" --target npm_package >/dev/null
      cp "$folder"/*.tgz "$out"/
    fi
    cp "$folder"/*.deb "$folder"/*.zip "$out"/ 2>/dev/null || true
  done
}

# The first build as CI's machine has it; the second, later, with everything else changed: a
# umask that keeps group and others out, a time zone 14 hours east of UTC (a POSIX rule, which
# needs no time zone data), the POSIX locale, and a single build job.
(
  umask 022
  export TZ=UTC LC_ALL=C.UTF-8
  build "$WORK/a/pwcalc" "$WORK/out-a"
)
(
  umask 077
  export TZ=XST-14
  unset LC_ALL
  export LANG=C
  JOBS=1
  build "$WORK/second-build/in/a/deeper/folder/source" "$WORK/out-b"
)

mapfile -t PACKAGES < <(cd "$WORK/out-a" && ls)
[[ ${#PACKAGES[@]} -gt 0 ]] || fail "no package was made"
[[ $(cd "$WORK/out-b" && ls) == "$(printf '%s\n' "${PACKAGES[@]}")" ]] ||
  fail "the two builds made different packages: $(cd "$WORK/out-b" && ls | xargs)"
differ=()
echo "== reproducible: sha256 of each package, first and second build =="
for package in "${PACKAGES[@]}"; do
  sum_a=$(sha256sum <"$WORK/out-a/$package" | cut -d' ' -f1)
  sum_b=$(sha256sum <"$WORK/out-b/$package" | cut -d' ' -f1)
  printf '%s  %s\n%s  %s\n' "$sum_a" "$package" "$sum_b" "$package"
  [[ $sum_a == "$sum_b" ]] || differ+=("$package")
done
if [[ ${#differ[@]} -gt 0 ]]; then
  for package in "${differ[@]}"; do
    echo "== reproducible: $package differs =="
    # diffoscope is large, and needed only here: CI installs it now.
    if ! command -v diffoscope >/dev/null && [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
      apt-get install -y --no-install-recommends diffoscope-minimal >/dev/null || true
    fi
    if command -v diffoscope >/dev/null; then
      diffoscope --no-progress "$WORK/out-a/$package" "$WORK/out-b/$package" || true
    else
      echo "(install diffoscope to see where: apt-get install diffoscope)"
    fi
  done
  fail "${differ[*]} differ between the two builds"
fi

# The packages and their sums, as a release publishes them.
RELEASE=build/release
rm -rf "$RELEASE"
mkdir -p "$RELEASE"
cp "${PACKAGES[@]/#/$WORK/out-a/}" "$RELEASE"/
(cd "$RELEASE" && sha256sum "${PACKAGES[@]}" >SHA256SUMS)
echo "== reproducible: ${#PACKAGES[@]} packages of $COMMIT the same twice; $RELEASE/SHA256SUMS =="
