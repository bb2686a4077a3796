#!/usr/bin/env bash
# Static analysis of src/: clang-tidy (the checks of .clang-tidy, the headers of src/ through the
# sources that include them) on every source file, and cppcheck (warning, performance,
# portability). Any finding of either fails the step. Each source is analysed in the build that
# compiles it: the native one, the Windows cross build for the Win32 side of the OS seam, or the
# WebAssembly build for the web side; where the project has the RTL_PORTABLE option, the native
# sources once more with the standard C++ forms of the primitives.
#
# The builds are only configured: their compile_commands.json is all the tools read. They are
# Debug builds, so that the analyzer sees the assertions (NDEBUG is not set), and the native ones
# are compiled by clang, so that the flags in their commands are the ones clang-tidy parses.
#
#   LINT_JOBS   clang-tidy processes at once (default 8)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${LINT_JOBS:-8}
native=build/lint
windows=build/lint-windows
web=build/lint-web
portable=build/lint-portable
logs=build/lint/logs

configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRTL_BUILD_TESTS=OFF \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >/dev/null
}
configure "$native" -DCMAKE_CXX_COMPILER=clang++
configure "$windows" --toolchain cmake/toolchain-mingw64.cmake
configure "$web" --toolchain cmake/toolchain-web.cmake
configure "$portable" -DCMAKE_CXX_COMPILER=clang++ -DRTL_PORTABLE=ON
# A cache entry of type BOOL means the project declares the option; otherwise the pass is the
# native one again and is left out.
builds=("$native")
if grep -q '^RTL_PORTABLE:BOOL=ON$' "$portable/CMakeCache.txt"; then
  builds+=("$portable")
fi

# clang finds the mingw-w64 headers by the compiler's name in the commands, but not GCC's C++
# library for that target: the cross compiler names its directories.
mingw_cxx=$(sed -n 's/^ *"command": "\([^ ]*\) .*os_win32\.cpp.*/\1/p' \
  "$windows/compile_commands.json")
windows_args=()
while read -r dir; do
  windows_args+=("--extra-arg=-isystem$dir")
done < <("$mingw_cxx" -xc++ -E -v /dev/null 2>&1 |
  sed -n '/^#include <...>/,/^End of/{s/^ \(.*\/c++.*\)$/\1/p}')

# Emscripten's compiler is a script around clang: clang-tidy is given its target and its sysroot.
web_sysroot=$(em-config CACHE)/sysroot
web_args=("--extra-arg=--target=wasm32-unknown-emscripten"
  "--extra-arg=--sysroot=$web_sysroot"
  "--extra-arg=-isystem$web_sysroot/include/compat"
  "--extra-arg=-isystem$web_sysroot/include/c++/v1"
  # The headers were analysed in the native builds; in this one only the web seam's own file is.
  "--header-filter=^$")

in_build() { grep -qF "\"file\": \"$PWD/$2\"" "$1/compile_commands.json"; }

native_sources=()
windows_sources=()
web_sources=()
# A source that no build compiles fails the step, after the others have been analysed.
unanalysed=()
while read -r source; do
  if in_build "$native" "$source"; then
    native_sources+=("$source")
  elif in_build "$windows" "$source"; then
    windows_sources+=("$source")
  elif in_build "$web" "$source"; then
    web_sources+=("$source")
  else
    unanalysed+=("$source")
  fi
done < <(git ls-files 'src/*.cpp')

rm -rf "$logs"
mkdir -p "$logs"
start=$SECONDS
echo "== clang-tidy: ${#native_sources[@]} native, ${#windows_sources[@]} Windows and" \
  "${#web_sources[@]} WebAssembly sources, in ${builds[*]}, $windows and $web =="
# One process a source, each with a log of its own, so that the reports do not interleave.
tidy() {
  local build=$1
  shift
  mkdir -p "$logs/${build##*/}"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} bash -c \
    'clang-tidy -p "$1" --quiet "${@:3}" "$2" >"$0/$(echo "$2" | tr / _).log" 2>&1' \
    "$logs/${build##*/}" "$build" {} "${extra[@]}"
}
status=0
extra=()
for build in "${builds[@]}"; do
  tidy "$build" "${native_sources[@]}" || status=1
done
if ((${#windows_sources[@]} > 0)); then
  extra=("${windows_args[@]}")
  tidy "$windows" "${windows_sources[@]}" || status=1
fi
if ((${#web_sources[@]} > 0)); then
  extra=("${web_args[@]}")
  tidy "$web" "${web_sources[@]}" || status=1
fi
# clang's own count of warnings in the system headers is no finding.
grep -hv ' warnings\? generated\.$' "$logs"/*/*.log || true
echo "== clang-tidy: $((SECONDS - start)) s =="

start=$SECONDS
echo "== cppcheck =="
# cppcheck knows no compiler's predefined macros: it is given those the sources test, as the
# build's compiler defines them.
predefined() {
  "$1" -dM -E -x c++ /dev/null | sed -n -E \
    's/^#define (__GNUC__|__clang__|__x86_64__|__aarch64__|__SIZEOF_INT128__|_WIN32|_WIN64) (.*)$/-D\1=\2/p'
}
mapfile -t native_defines < <(predefined clang++)
mapfile -t windows_defines < <(predefined "$mingw_cxx")
# shellcheck disable=SC2054 # the commas belong to cppcheck's option
cppcheck_args=(--enable=warning,performance,portability --std=c++20 --language=c++ --inline-suppr
  --quiet --error-exitcode=1 -j "$jobs")
for build in "${builds[@]}"; do
  cppcheck "${cppcheck_args[@]}" "${native_defines[@]}" --project="$build/compile_commands.json" ||
    status=1
done
if ((${#windows_sources[@]} > 0)); then
  cppcheck "${cppcheck_args[@]}" "${windows_defines[@]}" --platform=win64 -Isrc \
    "${windows_sources[@]}" || status=1
fi
if ((${#web_sources[@]} > 0)); then
  cppcheck "${cppcheck_args[@]}" -D__EMSCRIPTEN__=1 -D__wasm__=1 -Isrc "${web_sources[@]}" ||
    status=1
fi
echo "== cppcheck: $((SECONDS - start)) s =="

for source in "${unanalysed[@]}"; do
  echo "lint: $source is compiled by no lint build, so nothing analyses it" >&2
  status=1
done
if ((status != 0)); then
  echo "lint: findings above" >&2
fi
exit "$status"
