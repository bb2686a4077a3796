#!/usr/bin/env bash
# CI, cross-platform part: the whole suite built for Windows x86_64 (mingw-w64) and run under
# Wine, then built for Linux aarch64 and run under qemu-user. .ci/run installs the packages
# (g++-mingw-w64-x86-64, wine64, g++-aarch64-linux-gnu, qemu-user) and calls this script.
set -euo pipefail
cd "$(dirname "$0")/.."

for preset in windows aarch64; do
  echo "== ${preset} =="
  start=${SECONDS}
  cmake --workflow --preset "${preset}"
  echo "== ${preset}: $((SECONDS - start)) s =="
done
