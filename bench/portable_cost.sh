#!/usr/bin/env bash
# The cost of the standard C++ fallbacks of the primitives (RTL_PORTABLE): runs the run-time's own
# benchmarks (those named .../rtl...) of the bench build and of the bench-portable build, and
# prints for each the least CPU time per input of its runs in both builds and their ratio
# (portable / native; 2.00 means twice the time).
#
#   cmake --preset bench && cmake --build --preset bench
#   cmake --preset bench-portable && cmake --build --preset bench-portable
#   bench/portable_cost.sh [REPETITIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The two builds take turns, one run of every benchmark each, so that both meet the same load of
# a shared machine.
for build in bench bench-portable; do
  [[ -x build/${build}/bench/rtl_bench ]] || { echo "portable_cost: build $build first" >&2; exit 1; }
done
for ((run = 1; run <= repetitions; ++run)); do
  for build in bench bench-portable; do
    build/${build}/bench/rtl_bench --benchmark_filter='/rtl' --benchmark_repetitions=1 \
      --benchmark_enable_random_interleaving=false \
      --benchmark_out="$work/run.csv" --benchmark_out_format=csv >/dev/null 2>&1
    cat "$work/run.csv" >>"$work/${build}.csv"
  done
done

# The CSV rows of single runs: "name",iterations,real_time,cpu_time,time_unit,... Each run covers
# one batch of 1000 inputs; aggregate rows (name_mean, name_median, ...) are left out.
least() {  # csv -> "name ns-per-input" lines, in the benchmarks' order
  awk '/^"/ {
    match($0, /^"[^"]*"/)  # the name, which may hold commas
    name = substr($0, 2, RLENGTH - 2)
    split(substr($0, RLENGTH + 2), field, ",")
    if (name ~ /_(mean|median|stddev|cv)$/) next
    ns = field[3] / 1000
    if (field[4] == "us") ns *= 1000
    if (field[4] == "ms") ns *= 1000000
    if (!(name in best)) { order[++n] = name; best[name] = ns }
    else if (ns < best[name]) best[name] = ns
  }
  END { for (i = 1; i <= n; ++i) printf "%s %.2f\n", order[i], best[order[i]] }' "$1"
}
least "$work/bench.csv" >"$work/native"
least "$work/bench-portable.csv" >"$work/portable"

printf '| benchmark | native ns | portable ns | portable / native |\n| --- | --- | --- | --- |\n'
join -j 1 <(sort "$work/native") <(sort "$work/portable") >"$work/joined"
while read -r name _; do
  grep -F -- "$name " "$work/joined" | head -n 1 |
    awk '{ printf "| %s | %.2f | %.2f | %.2f |\n", $1, $2, $3, $3 / $2 }'
done <"$work/native"
