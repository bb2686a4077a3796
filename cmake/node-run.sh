#!/bin/sh
# Runs a program or test of the WebAssembly build under Node.js: node-run.sh SCRIPT.js ARGS...
#
# Node opens /dev/null on a standard descriptor that its process was started without, so the
# program would find such a stream open. The descriptors that are not open here are named in
# RTL_WEB_CLOSED (e.g. "0 1"), and the program's seam takes them as not open, as a native
# program would.
#
# Node's own fetch cannot load a file by its path: it is turned off. The code is compiled once,
# by the baseline compilers, on the main thread: then the process's memory does not grow by
# megabytes of optimised code at a moment that depends on the run, which the end-to-end cases
# that measure memory against the input's size would take for growth with the input.
closed=""
for fd in 0 1 2; do
  [ -e "/proc/$$/fd/$fd" ] || closed="$closed $fd"
done
RTL_WEB_CLOSED="${closed# }"
export RTL_WEB_CLOSED
exec node --no-experimental-fetch --single-threaded --liftoff-only --no-opt "$@"
