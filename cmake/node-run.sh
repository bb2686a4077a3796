#!/bin/sh
# Runs a program or test of the WebAssembly build under Node.js: node-run.sh SCRIPT.js ARGS...
#
# Node's own fetch cannot load a file by its path: it is turned off. The code is compiled once,
# by the baseline compilers, on the main thread: then the process's memory does not grow by
# megabytes of optimised code at a moment that depends on the run, which the end-to-end cases
# that measure memory against the input's size would take for growth with the input.
exec node --no-experimental-fetch --single-threaded --liftoff-only --no-opt "$@"
