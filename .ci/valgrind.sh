#!/usr/bin/env bash
# The end-to-end cases with their programs under valgrind's memcheck, built as they ship (Release,
# with line information): every case must pass as it does natively, with no error and no leak of
# any kind. valgrind reports on the program's standard error, which each case compares, and exits
# with its own code 99, which no program uses.
#
#   VALGRIND_JOBS   cases run at once (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/valgrind
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRTL_E2E_VALGRIND=ON
cmake --build "$build" --target pwcalc costab e2e_driver
ctest --test-dir "$build" -R '^e2e\.' -j "${VALGRIND_JOBS:-2}" --output-on-failure --no-tests=error
