#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset: clang, ASan, UBSan) and runs each for a bounded
# time from its seed corpus in fuzz/corpus/<target>/, one after another. Fails on any finding: a
# difference from a reference, a crash, a sanitizer report, a hang (-timeout), a leak or memory
# past -rss_limit_mb. The inputs a run finds go to build/fuzz/corpus/<target>/, so the committed
# seeds stay as they are; a failing input is kept as build/fuzz/artifacts/<target>-crash-... and
# can be replayed with `build/fuzz/fuzz/<target> <file>`.
#
#   FUZZ_SECONDS   time per target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=build/fuzz

cmake --preset fuzz
cmake --build --preset fuzz

# target:max_len — the longest input that means something to the target.
targets=(
  fuzz_real_read:64
  fuzz_real_text:12
  fuzz_extended:21
  fuzz_pwcalc_input:16384
)

mkdir -p "$build/artifacts" "$build/logs"
status=0
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  max_len=${entry##*:}
  binary=$build/fuzz/$target
  if [[ ! -x $binary ]]; then
    echo "== $target: not built for this host (no reference here), skipped"
    continue
  fi
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  log=$build/logs/$target.log
  echo "== $target: ${seconds}s"
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units' "$log" || true
  else
    echo "!! $target found a fault; the end of its log ($log):"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
