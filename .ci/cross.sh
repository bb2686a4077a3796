#!/usr/bin/env bash
# CI, cross-platform part: the whole suite built for Windows x86_64 (mingw-w64) and run under
# Wine, then built for Linux aarch64 and run under qemu-user; then for Linux i686, armhf and s390x
# (32-bit x86, 32-bit ARM, 64-bit big-endian) under qemu-user, for WebAssembly (Emscripten) under
# Node.js with the web page in headless Chromium, and natively with the standard C++ form of every
# compiler extension (portable). .ci/run installs the packages (g++-mingw-w64-x86-64, wine64,
# g++-aarch64-linux-gnu, g++-i686-linux-gnu, g++-arm-linux-gnueabihf, g++-s390x-linux-gnu,
# qemu-user, emscripten, nodejs, chromium, mandoc; the web audit's npm packages) and calls this
# script. Each workflow's result and time are printed after it.
# Every workflow runs, whichever failed before it; the exit code is nonzero when any failed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

failed=0
for preset in windows aarch64 i686 armhf s390x web portable; do
  echo "== ${preset} =="
  start=${SECONDS}
  result=pass
  if ! cmake --workflow --preset "${preset}"; then
    result=FAIL
    failed=1
  fi
  echo "== ${preset}: ${result}, $((SECONDS - start)) s =="
done
exit "${failed}"
