#!/bin/sh
# Runs a Windows program under Wine for the test suite of a Windows cross build:
#
#   wine-run.sh WINEPREFIX PROGRAM.exe [ARGUMENTS...]
#
# Wine's own binary is called directly: the `wine` launcher script writes a warning to standard
# error, which would spoil the byte comparisons of the tests. Wine's debug channels are off for
# the same reason. The prefix is made once, by the first of however many tests start together.
set -eu
prefix=$1
shift
wine=/usr/lib/wine/wine64

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No offers to install Mono or Gecko: the programs need neither, and there is no one to answer.
export WINEDLLOVERRIDES="mscoree=;mshtml="

if [ ! -f "$prefix/.ready" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
      "$wine" wineboot --init >/dev/null 2>&1 </dev/null
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
fi

exec "$wine" "$@"
