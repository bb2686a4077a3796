#!/usr/bin/env bash
# Packaging check: builds the programs (RTL_PROGRAMS, as the build's programs.txt lists them) as
# a release, installs them into an empty prefix and checks the layout and the manual pages, builds
# the .deb, installs it with dpkg, runs each program's end-to-end cases (tests/e2e/NAME.cases,
# through the suite's driver) on the programs from PATH, and removes the package again. Where the
# cross compilers and presets exist it also builds the Windows .zip and the arm64, i386, armhf and
# s390x .debs and checks what they hold, and the npm package of the web build, which it installs
# into a scratch prefix with npm install -g, runs every end-to-end case of the web build on the
# installed commands, installs over an older version and uninstalls. Every .deb must pass lintian
# with no error and no warning. Run as root (dpkg -i) from any directory; needs cmake, ninja,
# g++, dpkg-dev, man-db, groff-base and lintian, for the cross packages unzip, wine64, qemu-user
# and strip-nondeterminism, and for the npm package emscripten, nodejs and npm.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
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

# run_cases DIR SUFFIX [LAUNCHER...]: every end-to-end case of each program's own cases file
# (tests/e2e/NAME.cases), run by the suite's driver on the programs in DIR, with their output
# compared byte for byte.
run_cases() {
  local dir=$1 suffix=$2 program name count
  shift 2
  mkdir -p "$WORK/cases"  # the driver's scratch files
  for program in "${PROGRAMS[@]}"; do
    count=0
    while read -r name; do
      (cd "$WORK/cases" && "$DRIVER" "$ROOT/tests/e2e/$program.cases" "$name" "$dir" "$suffix" "$@") \
        >"$WORK/case.log" 2>&1 ||
        { cat "$WORK/case.log" >&2; fail "$program's case $name, run from $dir"; }
      count=$((count + 1))
    done < <(sed -n 's/^case  *//p' "tests/e2e/$program.cases")
    [[ $count -gt 0 ]] || fail "tests/e2e/$program.cases holds no case"
    echo "$program: $count cases passed, run from $dir"
  done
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
# The programs that the build makes (RTL_PROGRAMS), and the driver of their cases.
mapfile -t PROGRAMS <"$BUILD/programs.txt"
[[ ${#PROGRAMS[@]} -gt 0 ]] || fail "$BUILD/programs.txt names no program"
cmake --build "$BUILD" -j "$JOBS" --target e2e_driver
DRIVER=$ROOT/$BUILD/tests/e2e/e2e_driver

step "cmake --install into an empty prefix"
PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX"
for program in "${PROGRAMS[@]}"; do
  [[ -x $PREFIX/bin/$program ]] || fail "bin/$program is not installed"
  [[ -f $PREFIX/share/man/man1/$program.1.gz ]] || fail "share/man/man1/$program.1.gz is not installed"
  check_man_page "$PREFIX/share/man/man1/$program.1.gz"
  # The compressed page is the source's bytes.
  gzip -dc "$PREFIX/share/man/man1/$program.1.gz" | cmp -s - "docs/man/$program.1" ||
    fail "share/man/man1/$program.1.gz is not docs/man/$program.1"
done
for file in share/doc/pwcalc/README.md share/doc/pwcalc/copyright share/doc/pwcalc/changelog.gz; do
  [[ -f $PREFIX/$file ]] || fail "$file is not installed"
done
# What only the Debian package carries stays out of a plain prefix.
for file in share/doc/pwcalc/changelog.Debian.gz share/lintian; do
  [[ ! -e $PREFIX/$file ]] || fail "$file is installed into a plain prefix"
done
run_cases "$PREFIX/bin" ""

step "cmake --install --strip"
STRIPPED=$WORK/stripped
cmake --install "$BUILD" --prefix "$STRIPPED" --strip >/dev/null
for program in "${PROGRAMS[@]}"; do
  readelf -S "$STRIPPED/bin/$program" >"$WORK/sections"
  if grep -qE ' \.(symtab|comment|note) ' "$WORK/sections"; then
    fail "the stripped bin/$program keeps $(grep -oE ' \.(symtab|comment|note) ' "$WORK/sections" | xargs)"
  fi
done

# check_lintian DEB: lintian finds no error and no warning. (The package's overrides,
# cmake/debian/lintian-overrides, say why the tags they name are expected; lintian counts them
# as failures when asked to show them, so they are not shown here.)
check_lintian() {
  lintian --fail-on error,warning "$1" ||
    fail "lintian finds errors or warnings in $(basename "$1")"
  # Debian's own tools strip .comment and .note from programs; lintian only informs of them.
  if lintian --display-info "$1" | grep binary-has-unneeded-section; then
    fail "$(basename "$1") holds a program with a section that Debian strips"
  fi
}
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
for program in "${PROGRAMS[@]}"; do
  for file in "./usr/bin/$program" "./usr/share/man/man1/$program.1.gz"; do
    grep -q " $file\$" "$WORK/deb-contents" || fail "the package lacks $file"
  done
done
for file in ./usr/share/doc/pwcalc/copyright ./usr/share/doc/pwcalc/changelog.Debian.gz \
  ./usr/share/doc/pwcalc/changelog.gz ./usr/share/lintian/overrides/pwcalc; do
  grep -q " $file\$" "$WORK/deb-contents" || fail "the package lacks $file"
done

step "lintian"
check_lintian "$DEB"

step "dpkg -i, and the programs from PATH"
INSTALLED_PACKAGE=$PACKAGE
dpkg -i "$DEB"
for program in "${PROGRAMS[@]}"; do
  [[ $(command -v "$program") == "/usr/bin/$program" ]] || fail "$program is not /usr/bin/$program on PATH"
  # Minimal images exclude /usr/share/man with a dpkg path-exclude; check the pages only where
  # they arrived.
  if [[ -f /usr/share/man/man1/$program.1.gz ]]; then
    [[ $(man -w "$program") == "/usr/share/man/man1/$program.1"* ]] || fail "man does not find $program(1)"
  fi
done
run_cases /usr/bin ""

step "dpkg -r"
dpkg -r "$PACKAGE"
INSTALLED_PACKAGE=""
for program in "${PROGRAMS[@]}"; do
  [[ ! -e /usr/bin/$program ]] || fail "dpkg -r left /usr/bin/$program behind"
done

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
  for program in "${PROGRAMS[@]}"; do
    grep -q "/bin/$program.exe\$" "$WORK/zip-contents" || fail "the ZIP lacks $program.exe"
    # The manual, rendered as text, where --help says it is.
    grep -q "/share/doc/pwcalc/$program.txt\$" "$WORK/zip-contents" ||
      fail "the ZIP lacks share/doc/pwcalc/$program.txt"
  done
  unzip -q "${ZIPS[0]}" -d "$WORK/zip"
  # The programs must run on a bare Windows: no DLL of the MinGW run-time may be needed.
  for exe in "$WORK"/zip/*/bin/*.exe; do
    x86_64-w64-mingw32-objdump -p "$exe" >"$WORK/imports"
    if grep -iE 'DLL Name: lib.*\.dll' "$WORK/imports"; then
      fail "$(basename "$exe") needs a DLL that Windows does not have"
    fi
  done
  for program in "${PROGRAMS[@]}"; do
    text=$(echo "$WORK"/zip/*/share/doc/pwcalc/"$program".txt)
    grep -q $'^NAME\r$' "$text" || fail "$program.txt shows no NAME section"
    # UTF-8 with a byte-order mark, CR LF line ends, and no overstriking.
    [[ $(head -c 3 "$text" | od -An -tx1) == " ef bb bf" ]] || fail "$program.txt has no UTF-8 mark"
    [[ $(grep -c $'\r$' "$text") -eq $(wc -l <"$text") ]] || fail "$program.txt has a bare LF"
    if grep -q $'\b' "$text"; then fail "$program.txt overstrikes with backspaces"; fi
  done
  # Run them from the unpacked ZIP, far from the build tree, through the suite's Wine launcher.
  if [[ -x /usr/lib/wine/wine64 && -x cmake/wine-run.sh ]]; then
    WINE=("$ROOT/cmake/wine-run.sh" "$ROOT/$WBUILD/wineprefix")
    "${WINE[@]}" --start-server
    run_cases "$(echo "$WORK"/zip/*/bin)" .exe "${WINE[@]}"
    "${WINE[@]}" --stop-server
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
    run_cases "$WORK/$arch/usr/bin" "" "$(command -v "$qemu")" -L "/usr/$triple"
  fi
done

# The npm package of the WebAssembly build, installed as a user installs it, into a scratch
# prefix: every end-to-end case that the web build registers runs on the installed commands.
if command -v em++ >/dev/null && command -v npm >/dev/null && has_preset web; then
  step "npm package"
  NBUILD=build/package-web
  # The suite is configured for its list of cases only; the package and the driver are built.
  cmake --preset web -B "$NBUILD" >/dev/null
  cmake --build "$NBUILD" -j "$JOBS" --target npm_package host_e2e_driver
  VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$NBUILD/CMakeCache.txt")
  TGZ=pwcalc-$VERSION.tgz
  [[ -f $NBUILD/$TGZ ]] || fail "the web build made no $TGZ"
  tar -tzf "$NBUILD/$TGZ" | sort | tee "$WORK/npm-contents"
  for file in package.json README.md LICENSE; do
    grep -qx "package/$file" "$WORK/npm-contents" || fail "$TGZ lacks $file"
  done
  for program in "${PROGRAMS[@]}"; do
    grep -qx "package/$program.js" "$WORK/npm-contents" || fail "$TGZ lacks $program.js"
    grep -qx "package/man/$program.1" "$WORK/npm-contents" || fail "$TGZ lacks man/$program.1"
  done
  # The manifest: a command and a manual page for each program, the oldest Node.js, the
  # licence, and no dependency.
  tar -xzOf "$NBUILD/$TGZ" package/package.json >"$WORK/package.json"
  node -e '
    const [file, ...programs] = process.argv.slice(1);
    const p = JSON.parse(require("fs").readFileSync(file, "utf8"));
    const faults = [];
    for (const field of ["dependencies", "optionalDependencies", "peerDependencies", "bundleDependencies"])
      if (p[field] !== undefined) faults.push(`it has ${field}`);
    if (JSON.stringify(Object.keys(p.bin).sort()) !== JSON.stringify([...programs].sort()))
      faults.push(`its bin is ${Object.keys(p.bin)}`);
    for (const program of programs)
      if (!p.man.includes(`man/${program}.1`)) faults.push(`its man lacks man/${program}.1`);
    if (!/^>=\d+$/.test((p.engines || {}).node || "")) faults.push("it names no oldest Node.js");
    if (p.license !== "MIT") faults.push(`its licence is ${p.license}`);
    if (faults.length) { console.error(faults.join("\n")); process.exit(1); }' \
    "$WORK/package.json" "${PROGRAMS[@]}" || fail "$TGZ: package.json"

  # npm runs with a HOME of its own in the scratch folder, its cache and logs there too, so that
  # the check at the end sees only what this install wrote: another process's npm on the same
  # machine writes into the real HOME, never into this one.
  SCRATCH=$WORK/npm
  NPREFIX=$SCRATCH/prefix
  NHOME=$SCRATCH/home
  REAL_HOME=$HOME
  mkdir -p "$SCRATCH" "$NHOME"
  export HOME=$NHOME npm_config_cache=$SCRATCH/cache npm_config_update_notifier=false \
    npm_config_fund=false npm_config_audit=false
  touch "$SCRATCH/start"
  sleep 1

  step "npm install -g over an older version"
  # The older version: the same files, an older version number and a command of its own.
  mkdir "$SCRATCH/older"
  tar -xzf "$NBUILD/$TGZ" -C "$SCRATCH/older"
  node -e '
    const fs = require("fs"), file = process.argv[1], p = JSON.parse(fs.readFileSync(file, "utf8"));
    p.version = "0.0.1";
    p.bin["pwcalc-older"] = p.bin.pwcalc;
    fs.writeFileSync(file, JSON.stringify(p, null, 2) + "\n");' "$SCRATCH/older/package/package.json"
  (cd "$SCRATCH/older/package" && npm pack --quiet --pack-destination "$SCRATCH" >/dev/null)
  npm install -g --offline --prefix "$NPREFIX" "$SCRATCH/pwcalc-0.0.1.tgz"
  [[ -x $NPREFIX/bin/pwcalc-older ]] || fail "the older version's own command is not installed"
  (cd "$NBUILD" && npm install -g --offline --prefix "$NPREFIX" "./$TGZ")
  [[ ! -e $NPREFIX/bin/pwcalc-older ]] || fail "the install left the older version's command"
  for program in "${PROGRAMS[@]}"; do
    [[ -x $NPREFIX/bin/$program ]] || fail "bin/$program is not installed"
    [[ $("$NPREFIX/bin/$program" --version </dev/null) == "$program $VERSION"* ]] ||
      fail "the installed $program --version is not $VERSION"
    # npm links the page into share/man/man1; man names the file the link leads to.
    [[ -e $NPREFIX/share/man/man1/$program.1 ]] || fail "share/man/man1/$program.1 is not installed"
    [[ $(realpath "$(man -M "$NPREFIX/share/man" -w "$program")") == \
      "$(realpath "$NPREFIX/share/man/man1/$program.1")" ]] ||
      fail "man -M $NPREFIX/share/man does not find $program(1)"
    MANWIDTH=80 man -M "$NPREFIX/share/man" "$program" 2>/dev/null | grep -q '^NAME' ||
      fail "man -M $NPREFIX/share/man $program shows no NAME section"
  done

  step "every end-to-end case on the installed commands"
  # The cases as the web build's CTest lists them: cases file, case, and the test's environment;
  # not the driver's own checks (e2e.catches.*), which are made to fail.
  ctest --test-dir "$NBUILD" --show-only=json-v1 | node -e '
    const tests = JSON.parse(require("fs").readFileSync(0, "utf8")).tests;
    for (const t of tests) {
      if (!t.name.startsWith("e2e.") || t.name.startsWith("e2e.catches.")) continue;
      const env = (t.properties || []).filter((p) => p.name === "ENVIRONMENT").flatMap((p) => p.value);
      console.log([t.command[1], t.command[2], ...env].join(" "));
    }' >"$WORK/npm-cases"
  NDRIVER=$ROOT/$NBUILD/host-driver/e2e_driver
  mkdir -p "$WORK/npm-run"
  count=0
  while read -r file name environment; do
    # A case that bounds the memory a long input costs runs the installed command's file under the
    # suite's Node flags (cmake/node-run.sh): plain Node adds a megabyte or two of optimised code
    # at a moment that depends on the machine's load, which the bound would take for the
    # program's.
    launcher=()
    if awk -v name="$name" '$1 == "case" { in_case = $2 == name }
        in_case && $1 == "max-rss-growth-kb" { found = 1 } END { exit !found }' "$file"; then
      launcher=("$ROOT/cmake/node-run.sh")
    fi
    # shellcheck disable=SC2086  # the environment is NAME=VALUE words
    (cd "$WORK/npm-run" &&
      env $environment "$NDRIVER" "$file" "$name" "$NPREFIX/bin" "" "${launcher[@]}") \
      >"$WORK/case.log" 2>&1 ||
      { cat "$WORK/case.log" >&2; fail "$(basename "$file")'s case $name, run from $NPREFIX/bin"; }
    count=$((count + 1))
  done <"$WORK/npm-cases"
  [[ $count -gt 0 ]] || fail "the web build lists no end-to-end case"
  echo "$count end-to-end cases passed, run from $NPREFIX/bin"

  # What the installed command cannot tell: the null device that its caller opened both ways
  # looks like Node's stand-in for a stream the process was started without (the manual says
  # so). The native program writes into it.
  step "a standard output of /dev/null opened both ways"
  "$PREFIX/bin/pwcalc" <<<1 1<>/dev/null || fail "the native pwcalc fails on 1<>/dev/null"
  if "$NPREFIX/bin/pwcalc" <<<1 1<>/dev/null 2>"$WORK/null.err"; then
    fail "the installed pwcalc writes into 1<>/dev/null: the manual says it fails"
  fi
  grep -q 'I/O error 105\.' "$WORK/null.err" ||
    fail "the installed pwcalc on 1<>/dev/null: $(cat "$WORK/null.err")"

  step "npm uninstall -g"
  npm uninstall -g --offline --prefix "$NPREFIX" pwcalc
  for program in "${PROGRAMS[@]}"; do
    for file in "bin/$program" "share/man/man1/$program.1"; do
      [[ ! -e $NPREFIX/$file && ! -L $NPREFIX/$file ]] || fail "npm uninstall left $file"
    done
  done
  [[ ! -e $NPREFIX/lib/node_modules/pwcalc ]] || fail "npm uninstall left lib/node_modules/pwcalc"
  # Nothing was written where npm or the commands could have written outside the prefix and the
  # cache: not into npm's HOME, nor into the system's folders.
  outside=$(find "$NHOME" -mindepth 1 2>/dev/null | head -n 20)
  outside+=$(find /usr/local /usr/lib/node_modules /usr/bin /usr/share/man /etc /opt \
    -newer "$SCRATCH/start" 2>/dev/null | head -n 20)
  [[ -z $outside ]] || fail "the npm install or its commands wrote outside $NPREFIX: $outside"
  export HOME=$REAL_HOME
  unset npm_config_cache npm_config_update_notifier npm_config_fund npm_config_audit
fi

step "all packaging checks passed"
