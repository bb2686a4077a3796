#!/usr/bin/env bash
# Figures that do not depend on the host: instructions and mispredicted branches per input of
# each benchmark of the extended, reader and formatter tables, ours and the references (the x87
# rows instructions only: Valgrind computes long doubles at double precision and its branch count
# says nothing of the unit). Each benchmark runs alone under Valgrind's cachegrind with its branch
# simulator for a fixed number of batches; the same count of the section's loop-only run (the
# same loop, the input only passed through) is taken off, and the rest divided by the inputs.
#
#   cmake --preset bench && cmake --build --preset bench
#   bench/branch_profile.sh [-j JOBS] [-n BATCHES] [BUILD_DIR] [FILTER]
#
# BATCHES of 1000 inputs each (200 unless given); FILTER, an extended regular expression, keeps
# the benchmarks whose names match (default: every row of the three tables).
set -euo pipefail
jobs=4
batches=200
while getopts 'j:n:' option; do
  case $option in
    j) jobs=$OPTARG ;;
    n) batches=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
cd "$(dirname "$0")/.."
build=${1:-build/bench}
filter=${2:-'^(ext/.*/(rtl|rtl_called|x87)|read/.*/(rtl|fast_float)|text/.*/(rtl_d4|rtl_w2d2|to_chars_4|to_chars_2))$'}
bench=$build/bench/rtl_bench
[[ -x $bench ]] || { echo "branch_profile: build $build first (cmake --preset bench)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "branch_profile: valgrind is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The loop-only run that goes with a benchmark: ext/loop/rtl for ext/add/rtl and
# ext/add/rtl_called, ext/loop_cos/x87 for ext/cos_table/x87, text/loop/all for every formatter.
baseline() {
  local section=${1%%/*} rest=${1#*/}
  local group=${rest%%/*} impl=${rest#*/}
  impl=${impl%_called}
  case $section/$group in
    ext/cos_*) echo "ext/loop_cos/$impl" ;;
    ext/to_double) echo "ext/loop_to_double/$impl" ;;
    ext/*) echo "ext/loop/$impl" ;;
    *) echo "$section/loop/all" ;;
  esac
}

# One benchmark under cachegrind: "name Ir Bc Bcm Bi Bim" in $work/<n>.
measure() {
  local name=$1 out=$2
  # Google Benchmark's filter is a regular expression: quote every character it would read. A
  # fixed count of iterations adds "/iterations:N" to the name.
  local regex
  regex="^$(sed 's/[][()^$.*+?{}|\\]/\\&/g' <<<"$name")/iterations:[0-9]+\$"
  valgrind --tool=cachegrind --cache-sim=no --branch-sim=yes \
    --cachegrind-out-file="$out.cg" "$bench" --iterations="$batches" \
    --benchmark_filter="$regex" --benchmark_repetitions=1 \
    --benchmark_enable_random_interleaving=false >/dev/null 2>"$out.log" ||
    { cat "$out.log" >&2; exit 1; }
  # The line "summary: Ir Bc Bcm Bi Bim" of the events named by "events:".
  awk -v name="$name" '/^events:/ { for (i = 2; i <= NF; ++i) col[$i] = i - 1 }
    /^summary:/ { print name, $(col["Ir"] + 1), $(col["Bc"] + 1), $(col["Bcm"] + 1),
                  $(col["Bi"] + 1), $(col["Bim"] + 1) }' "$out.cg" >"$out"
}
export -f measure
export bench batches

"$bench" --benchmark_list_tests | grep -E -- "$filter" | grep -v '/loop' >"$work/names" || true
[[ -s $work/names ]] || { echo "branch_profile: no benchmark matches $filter" >&2; exit 1; }
while read -r name; do baseline "$name"; done <"$work/names" | sort -u >"$work/baselines"
cat "$work/names" "$work/baselines" | awk '{ print NR, $0 }' |
  xargs -P "$jobs" -L 1 bash -c 'measure "$2" "'"$work"'/$1"' _
cat "$work"/[0-9]* >"$work/counts"

inputs=$((batches * 1000))
printf 'Per input, %d inputs, less the loop-only run; mispredicted: conditional and indirect.\n\n' \
  "$inputs"
printf '| benchmark | instructions | branches | mispredicted |\n| --- | --- | --- | --- |\n'
while read -r name; do
  awk -v name="$name" -v base="$(baseline "$name")" -v n="$inputs" '
    { ir[$1] = $2; br[$1] = $3 + $5; miss[$1] = $4 + $6 }
    END {
      x87 = name ~ /\/x87$/
      printf "| %s | %.1f | %s | %s |\n", name, (ir[name] - ir[base]) / n,
             x87 ? "-" : sprintf("%.2f", (br[name] - br[base]) / n),
             x87 ? "-" : sprintf("%.3f", (miss[name] - miss[base]) / n)
    }' "$work/counts"
done <"$work/names"
