#!/usr/bin/env bash
# Mutation testing of the page's console scripts: Stryker (pinned by this folder's
# package-lock.json) changes web/line_editor.js and web/console_view.js one small change at a
# time (a mutant: an operator, a condition, a constant, a removed statement) and runs their tests
# under Node's own runner (tests/web/line_editor_test.js, tests/web/console_view_test.js) on each;
# a mutant that no test fails on "survives", and each survivor is a behaviour no test holds.
#
#   tests/web/mutation/run.sh          (from anywhere; installs the pinned Stryker on first use)
#
# Prints each surviving mutant and the score of each file; the whole report goes to
# build/mutation/ (index.html, mutation.json). Stryker, npm and Node write their caches and
# settings into a scratch HOME of their own, removed at the end. Not part of CI: about a minute
# on 4 cores.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch npm_config_cache=$scratch/npm XDG_CACHE_HOME=$scratch/cache
if [ ! -x "$here/node_modules/.bin/stryker" ]; then
  npm ci --prefix "$here" --no-audit --no-fund
fi
cd "$root"
"$here/node_modules/.bin/stryker" run "$here/stryker.config.json" "$@"
