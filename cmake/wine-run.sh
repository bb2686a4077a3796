#!/bin/sh
# Runs a Windows program under Wine for the test suite of a Windows cross build:
#
#   wine-run.sh WINEPREFIX PROGRAM.exe [ARGUMENTS...]
#   wine-run.sh WINEPREFIX --start-server
#   wine-run.sh WINEPREFIX --stop-server
#
# Wine's own binary is called directly: the `wine` launcher script writes a warning to standard
# error, which would spoil the byte comparisons of the tests. Wine's debug channels are off for
# the same reason; RTL_WINEDEBUG, if set, is passed as WINEDEBUG instead (RTL_WINEDEBUG=err+all
# shows Wine's own errors when a test fails before its program runs).
#
# Debian's wine64 has no preloader to reserve the addresses a Windows process needs before the
# Linux loader places anything, so with address space randomization a process now and then fails
# to start ("failed to map the shared user data", and CreateProcess fails with error 1359). Wine
# runs here with randomization off (setarch -R), which its children inherit: the same layout every
# time, one that works.
#
# Every Wine process of a prefix talks to that prefix's one Wine server, which by default exits a
# few seconds after its last client. A client that connects while it is exiting can fail with
# "wine client error ... Connection reset by peer", so the test suite starts a server that stays
# up (--start-server, a CTest fixture that also makes the prefix) and stops it at the end
# (--stop-server). Run without the fixture, the first of however many tests start together makes
# the prefix.
set -eu
prefix=$1
shift
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
norandom="setarch $(uname -m) -R"

export WINEPREFIX="$prefix"
export WINEDEBUG="${RTL_WINEDEBUG:--all}"
# No offers to install Mono or Gecko: the programs need neither, and there is no one to answer.
export WINEDLLOVERRIDES="mscoree=;mshtml="

make_prefix() {
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
      $norandom "$wine" wineboot --init >/dev/null 2>&1 </dev/null
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
}

case "${1-}" in
--start-server)
  # The server and the Wine system processes it keeps alive must hold none of CTest's pipes, or
  # CTest would wait for them to close.
  exec >/dev/null 2>&1 </dev/null
  mkdir -p "$prefix"
  # A server left from an earlier run may be on its way out: stop it and wait for it to go.
  "$wineserver" -k || true
  "$wineserver" -w || true
  # -p: persistent until killed. The server puts itself in the background.
  "$wineserver" -p
  make_prefix
  # The first client of a new server starts Wine's system processes (services.exe and those it
  # starts), which inherit that client's streams: let that be a client of this script's.
  $norandom "$wine" wineboot
  exit 0
  ;;
--stop-server)
  exec >/dev/null 2>&1 </dev/null
  "$wineserver" -k || true
  "$wineserver" -w || true
  exit 0
  ;;
esac

if [ ! -f "$prefix/.ready" ]; then
  make_prefix
fi

exec $norandom "$wine" "$@"
