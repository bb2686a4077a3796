#!/usr/bin/env bash
# Packaging check: builds the programs as a release, installs them into an empty prefix and
# checks the layout and the manual pages, builds the .deb, installs it with dpkg, runs both
# programs from PATH and compares their output bytes, and removes the package again. Where the
# cross compilers and presets exist it also builds the Windows .zip and the arm64, i386, armhf and
# s390x .debs and checks what they hold. Every .deb must pass lintian with no error and no
# warning. Run as root (dpkg -i) from any directory; needs cmake, ninja, g++, dpkg-dev, man-db,
# groff-base and lintian, and for the cross packages unzip, wine64 and qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8

JOBS=${JOBS:-8}
BUILD=build/package
WORK=$(mktemp -d)
INSTALLED_PACKAGE=""

cleanup() {
  if [[ -n $INSTALLED_PACKAGE ]]; then
    dpkg -r "$INSTALLED_PACKAGE" >/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "package-check: FAIL: $*" >&2
  exit 1
}

step() {
  echo "== package-check: $* =="
}

# Shows two files side by side in hex when they differ.
compare_bytes() {  # expected actual what
  if ! cmp -s "$1" "$2"; then
    echo "expected:" >&2
    od -An -c "$1" >&2
    echo "actual:" >&2
    od -An -c "$2" >&2
    fail "$3"
  fi
}

# The expected output of pwcalc for the input "1" and a line end, given from a file: no echo, so
# the case line follows the prompt on the same line. The Russian texts are CP866 bytes.
printf '1\n' >"$WORK/pwcalc.in"
{
  printf 'y=a+a/(a+1)+2.5x\r\n'
  printf '\xA2\xA2\xA5\xA4\xA8\xE2\xA5\r\n'  # введите
  printf 'x= '
  printf '\x8F\xE0\xA8 x>=-2 a=3.5x\r\n'  # При x>=-2 a=3.5x
  # Вычисление происходит по формуле
  printf '\x82\xEB\xE7\xA8\xE1\xAB\xA5\xAD\xA8\xA5 \xAF\xE0\xAE\xA8\xE1\xE5\xAE\xA4\xA8\xE2 '
  printf '\xAF\xAE \xE4\xAE\xE0\xAC\xE3\xAB\xA5\r\n'
  printf 'y=6x+3.5x/(3.5x+1)\r\n'
  printf 'y=6.7778\r\n'
} >"$WORK/pwcalc.expected"

# The same dialogue cut short by a number written with a comma: the three lines before the read,
# then the report on standard error alone, and exit code 1.
printf '1,5\n' >"$WORK/pwcalc-bad.in"
head -c $((18 + 9 + 3)) "$WORK/pwcalc.expected" >"$WORK/pwcalc-bad.expected"
REPORT_RE=$'^Exception EInOutError in module pwcalc(\\.exe)? at [0-9A-F]{8}\\.\r\nInvalid numeric input\\.\r\n\r\n$'

check_pwcalc() {  # command... ; runs pwcalc with the inputs above and checks every byte
  local rc=0
  "$@" <"$WORK/pwcalc.in" >"$WORK/pwcalc.out" 2>"$WORK/pwcalc.err" || rc=$?
  [[ $rc -eq 0 ]] || fail "pwcalc with input 1 exited with $rc"
  compare_bytes "$WORK/pwcalc.expected" "$WORK/pwcalc.out" "pwcalc's output for input 1"
  [[ ! -s $WORK/pwcalc.err ]] || fail "pwcalc wrote to standard error: $(cat "$WORK/pwcalc.err")"

  rc=0
  "$@" <"$WORK/pwcalc-bad.in" >"$WORK/pwcalc-bad.out" 2>"$WORK/pwcalc-bad.err" || rc=$?
  [[ $rc -eq 1 ]] || fail "pwcalc with input 1,5 exited with $rc, not 1"
  compare_bytes "$WORK/pwcalc-bad.expected" "$WORK/pwcalc-bad.out" "pwcalc's output for input 1,5"
  local report
  report=$(cat "$WORK/pwcalc-bad.err"; echo .)  # the dot keeps the final line ends
  [[ ${report%.} =~ $REPORT_RE ]] ||
    { od -An -c "$WORK/pwcalc-bad.err" >&2; fail "pwcalc's error report for input 1,5"; }
}

check_costab() {  # command... ; runs costab with empty input and checks its table
  local rc=0
  "$@" </dev/null >"$WORK/costab.out" 2>"$WORK/costab.err" || rc=$?
  [[ $rc -eq 0 ]] || fail "costab exited with $rc"
  [[ ! -s $WORK/costab.err ]] || fail "costab wrote to standard error: $(cat "$WORK/costab.err")"
  local lines
  lines=$(grep -c $'\r$' "$WORK/costab.out" || true)
  [[ $lines -eq 42 && $(wc -l <"$WORK/costab.out") -eq 42 ]] ||
    fail "costab wrote $(wc -l <"$WORK/costab.out") lines ($lines ending in CR LF), not 42"
  [[ $(tail -c 1 "$WORK/costab.out" | od -An -tx1) == " 0a" ]] ||
    fail "costab's output does not end with a line end"
  [[ $(head -n 1 "$WORK/costab.out") == $'x= -1.05    cos(x)= 0.50\r' ]] ||
    fail "costab's first line: $(head -n 1 "$WORK/costab.out" | od -An -c)"
  [[ $(tail -n 1 "$WORK/costab.out") == $'x= 3.05    cos(x)= -1.00\r' ]] ||
    fail "costab's last line: $(tail -n 1 "$WORK/costab.out" | od -An -c)"
  if grep -qvE $'^x= -?[0-9]\\.[0-9]{2}    cos\\(x\\)= -?[0-9]\\.[0-9]{2}\r$' "$WORK/costab.out"; then
    fail "costab wrote a line of another form"
  fi
}

# Renders a manual page with every groff warning turned on, in the C locale (plain ASCII) and in
# a UTF-8 one; any warning, or an empty page, fails.
check_man_page() {  # file
  local locale
  for locale in C C.UTF-8; do
    LC_ALL=$locale MANWIDTH=80 man --warnings -l "$1" >"$WORK/man.out" 2>"$WORK/man.err" ||
      fail "man -l $1 failed in the $locale locale"
    [[ ! -s $WORK/man.err ]] ||
      { cat "$WORK/man.err" >&2; fail "man -l $1 warns in the $locale locale"; }
    grep -q '^NAME' "$WORK/man.out" || fail "man -l $1 shows no NAME section"
  done
}

step "release build"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRTL_WERROR=ON -DRTL_BUILD_TESTS=OFF
cmake --build "$BUILD" -j "$JOBS"

step "cmake --install into an empty prefix"
PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX"
for file in bin/pwcalc bin/costab; do
  [[ -x $PREFIX/$file ]] || fail "$file is not installed"
done
for file in share/man/man1/pwcalc.1.gz share/man/man1/costab.1.gz \
  share/doc/pwcalc/README.md share/doc/pwcalc/copyright share/doc/pwcalc/changelog.gz \
  share/doc/pwcalc/changelog.Debian.gz share/lintian/overrides/pwcalc; do
  [[ -f $PREFIX/$file ]] || fail "$file is not installed"
done
check_man_page "$PREFIX/share/man/man1/pwcalc.1.gz"
check_man_page "$PREFIX/share/man/man1/costab.1.gz"
# The compressed pages are the sources' bytes.
for page in pwcalc.1 costab.1; do
  gzip -dc "$PREFIX/share/man/man1/$page.gz" | cmp -s - "docs/man/$page" ||
    fail "share/man/man1/$page.gz is not docs/man/$page"
done

# check_lintian DEB: lintian finds no error and no warning. (The package's overrides,
# cmake/debian/lintian-overrides, say why the tags they name are expected; lintian counts them
# as failures when asked to show them, so they are not shown here.)
check_lintian() {
  lintian --fail-on error,warning "$1" ||
    fail "lintian finds errors or warnings in $(basename "$1")"
}
check_pwcalc "$PREFIX/bin/pwcalc"
check_costab "$PREFIX/bin/costab"

step "Debian package"
rm -f "$BUILD"/*.deb
(cd "$BUILD" && cpack -G DEB)
DEBS=("$BUILD"/*.deb)
[[ ${#DEBS[@]} -eq 1 && -f ${DEBS[0]} ]] || fail "cpack made no single .deb"
DEB=${DEBS[0]}
dpkg-deb --info "$DEB"
dpkg-deb --contents "$DEB" | tee "$WORK/deb-contents"
[[ $(dpkg-deb --field "$DEB" Architecture) == "$(dpkg --print-architecture)" ]] ||
  fail "the package's architecture is $(dpkg-deb --field "$DEB" Architecture)"
PACKAGE=$(dpkg-deb --field "$DEB" Package)
for file in ./usr/bin/pwcalc ./usr/bin/costab ./usr/share/man/man1/pwcalc.1.gz \
  ./usr/share/man/man1/costab.1.gz ./usr/share/doc/pwcalc/copyright \
  ./usr/share/doc/pwcalc/changelog.Debian.gz ./usr/share/doc/pwcalc/changelog.gz; do
  grep -q " $file\$" "$WORK/deb-contents" || fail "the package lacks $file"
done

step "lintian"
check_lintian "$DEB"

step "dpkg -i, and both programs from PATH"
INSTALLED_PACKAGE=$PACKAGE
dpkg -i "$DEB"
[[ $(command -v pwcalc) == /usr/bin/pwcalc ]] || fail "pwcalc is not /usr/bin/pwcalc on PATH"
[[ $(command -v costab) == /usr/bin/costab ]] || fail "costab is not /usr/bin/costab on PATH"
check_pwcalc pwcalc
check_costab costab
# Minimal images exclude /usr/share/man with a dpkg path-exclude; check the pages only where
# they arrived.
if [[ -f /usr/share/man/man1/pwcalc.1 ]]; then
  [[ $(man -w pwcalc) == /usr/share/man/man1/pwcalc.1* ]] || fail "man does not find pwcalc(1)"
  [[ $(man -w costab) == /usr/share/man/man1/costab.1* ]] || fail "man does not find costab(1)"
fi

step "dpkg -r"
dpkg -r "$PACKAGE"
INSTALLED_PACKAGE=""
[[ ! -e /usr/bin/pwcalc && ! -e /usr/bin/costab ]] || fail "dpkg -r left the programs behind"

has_preset() {
  local presets
  presets=$(cmake --list-presets=configure 2>/dev/null)
  grep -q "^ *\"$1\"" <<<"$presets"
}

# cross_package PRESET FOLDER GENERATOR EXTENSION: builds the programs with a cross preset in
# FOLDER and packs them; PACKAGES then holds the one package file it made.
cross_package() {
  local preset=$1 folder=$2 generator=$3 extension=$4
  cmake --preset "$preset" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DRTL_BUILD_TESTS=OFF
  cmake --build "$folder" -j "$JOBS"
  rm -f "$folder"/*."$extension"
  (cd "$folder" && cpack -G "$generator")
  PACKAGES=("$folder"/*."$extension")
  [[ ${#PACKAGES[@]} -eq 1 && -f ${PACKAGES[0]} ]] || fail "cpack made no single .$extension in $folder"
}

if command -v x86_64-w64-mingw32-g++ >/dev/null && has_preset windows; then
  step "Windows ZIP"
  WBUILD=build/package-windows
  cross_package windows "$WBUILD" ZIP zip
  ZIPS=("${PACKAGES[@]}")
  unzip -l "${ZIPS[0]}" | tee "$WORK/zip-contents"
  for exe in pwcalc.exe costab.exe; do
    grep -q "/bin/$exe\$" "$WORK/zip-contents" || fail "the ZIP lacks $exe"
  done
  unzip -q "${ZIPS[0]}" -d "$WORK/zip"
  # The programs must run on a bare Windows: no DLL of the MinGW run-time may be needed.
  for exe in "$WORK"/zip/*/bin/*.exe; do
    x86_64-w64-mingw32-objdump -p "$exe" >"$WORK/imports"
    if grep -iE 'DLL Name: lib.*\.dll' "$WORK/imports"; then
      fail "$(basename "$exe") needs a DLL that Windows does not have"
    fi
  done
  # Run them from the unpacked ZIP, far from the build tree, through the suite's Wine launcher.
  if [[ -x /usr/lib/wine/wine64 && -x cmake/wine-run.sh ]]; then
    WINE=(cmake/wine-run.sh "$PWD/$WBUILD/wineprefix")
    check_pwcalc "${WINE[@]}" "$(echo "$WORK"/zip/*/bin/pwcalc.exe)"
    check_costab "${WINE[@]}" "$(echo "$WORK"/zip/*/bin/costab.exe)"
  fi
fi

# The Linux cross packages: preset, Debian architecture, cross triple, readelf's machine, qemu.
for target in "aarch64 arm64 aarch64-linux-gnu AArch64 qemu-aarch64" \
  "i686 i386 i686-linux-gnu 80386 qemu-i386" \
  "armhf armhf arm-linux-gnueabihf ARM qemu-arm" \
  "s390x s390x s390x-linux-gnu S/390 qemu-s390x"; do
  read -r preset arch triple machine qemu <<<"$target"
  command -v "${triple}-g++" >/dev/null && has_preset "$preset" || continue
  step "$arch Debian package"
  cross_package "$preset" "build/package-${preset}" DEB deb
  DEBS=("${PACKAGES[@]}")
  [[ $(dpkg-deb --field "${DEBS[0]}" Architecture) == "$arch" ]] ||
    fail "the $preset package's architecture is $(dpkg-deb --field "${DEBS[0]}" Architecture)"
  check_lintian "${DEBS[0]}"
  dpkg-deb -x "${DEBS[0]}" "$WORK/$arch"
  readelf -h "$WORK/$arch/usr/bin/pwcalc" >"$WORK/elf-header"
  grep -q "Machine: .*$machine" "$WORK/elf-header" ||
    fail "the $arch package holds no $machine pwcalc"
  if command -v "$qemu" >/dev/null; then
    check_pwcalc "$qemu" -L "/usr/$triple" "$WORK/$arch/usr/bin/pwcalc"
    check_costab "$qemu" -L "/usr/$triple" "$WORK/$arch/usr/bin/costab"
  fi
done

step "all packaging checks passed"
