#!/usr/bin/env bash
# Instructions of one whole run of each program, from its first instruction to its exit, counted
# by callgrind, against a minimal static C program that reads the same input and writes the same
# bytes in one write (minimal_pwcalc.c, minimal_costab.c):
#
#   bench/whole_process.sh [build-dir] [--functions]
#
# build-dir is a build with RTL_BENCH=ON (default: build/bench, as the bench preset makes it).
# pwcalc gets the input "1" and a line end; costab gets an input already at its end. Each
# program's output is checked against its minimal program's, byte for byte. --functions also
# lists the functions that cost the most instructions in each run.
set -euo pipefail

build=build/bench
functions=0
for arg in "$@"; do
  case "$arg" in
    --functions) functions=1 ;;
    *) build=$arg ;;
  esac
done
for program in src/pwcalc src/costab bench/minimal_pwcalc bench/minimal_costab; do
  if [[ ! -x "$build/$program" ]]; then
    echo "no $build/$program: build with the bench preset (cmake --preset bench)" >&2
    exit 2
  fi
done
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count NAME INPUT-FILE: runs $build/NAME under callgrind, prints its instruction count.
count() {
  local name=$1 input=$2 tag
  tag=$(basename "$name")
  valgrind --tool=callgrind --callgrind-out-file="$work/$tag.out" "$build/$name" \
    <"$input" >"$work/$tag.stdout" 2>"$work/$tag.valgrind"
  awk '/^summary:/ {print $2}' "$work/$tag.out"
}

printf '1\n' >"$work/pwcalc.in"
: >"$work/costab.in"

printf '%-8s %14s %14s %7s %6s\n' program instructions minimal ratio goal
for pair in "pwcalc 1.5" "costab 3"; do
  read -r program goal <<<"$pair"
  ours=$(count "src/$program" "$work/$program.in")
  minimal=$(count "bench/minimal_$program" "$work/$program.in")
  if ! cmp -s "$work/$program.stdout" "$work/minimal_$program.stdout"; then
    echo "$program and minimal_$program wrote different bytes" >&2
    exit 1
  fi
  ratio=$(awk -v a="$ours" -v b="$minimal" 'BEGIN {printf "%.2f", a / b}')
  printf '%-8s %14s %14s %7s %6s\n' "$program" "$ours" "$minimal" "$ratio" "$goal"
done

if [[ $functions == 1 ]]; then
  for tag in pwcalc costab; do
    echo
    echo "== $tag: the functions with the most instructions (self) =="
    # awk reads to the end, so that no stage of the pipe dies of a closed pipe.
    callgrind_annotate "$work/$tag.out" | awk '/^Ir/ {on = 1} on && shown < 25 {print; ++shown}'
  done
fi
