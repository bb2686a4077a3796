#!/usr/bin/env bash
# Checks the README's package lines on a fresh machine: for each check named, a minimal Debian 12
# root (debootstrap --variant=minbase bookworm) with /proc, /dev and /dev/pts mounted, nothing
# installed but the README's lines that the check needs, and the committed HEAD cloned into it;
# then the check's commands run there as root.
#
#   bash .ci/fresh-debian.sh CHECK...      e.g. default web npm reproducible
#
# A check is a preset (its lines: the README's first line, and for a preset beyond default,
# portable and sanitize the line marked "# PRESET"; its command: cmake --workflow --preset
# PRESET, after the README's npm ci of the audit's tools for web), `npm` (the first, web and npm
# lines: the package built, installed with npm install -g and run), or `reproducible` (the lines
# of every package's build and the reproducibility line: .ci/reproducible.sh). The checks run
# one after another, in FRESH_DEBIAN_DIR (/var/tmp/pwcalc-fresh-debian), outside the source tree,
# whose map test would find the clone in each root: there the base root is made once and kept,
# and each check's log is kept as CHECK.log. Run by hand, as root, with debootstrap and a
# reachable Debian mirror (debootstrap's own, or MIRROR).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=${FRESH_DEBIAN_DIR:-/var/tmp/pwcalc-fresh-debian}
BASE=$OUT/base
[[ $# -gt 0 ]] || { sed -n '2,18s/^# \{0,1\}//p' "$0"; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "fresh-debian: run as root" >&2; exit 2; }

# readme_line MARK: the packages of the README line `sudo apt-get install ...   # MARK`, or of the
# first apt-get line for the mark "first".
readme_line() {
  local line
  if [[ $1 == first ]]; then
    line=$(grep -m1 '^sudo apt-get install ' README.md)
  else
    line=$(grep -E "^sudo apt-get install .*# $1\$" README.md || true)
  fi
  [[ -n $line ]] || { echo "fresh-debian: README.md has no package line for $1" >&2; exit 1; }
  line=${line%%#*}
  echo "${line#sudo apt-get install }"
}

if [[ ! -x $BASE/bin/bash ]]; then
  rm -rf "$BASE"
  mkdir -p "$OUT"
  debootstrap --variant=minbase bookworm "$BASE" ${MIRROR:+"$MIRROR"}
fi

MOUNTED=()
unmount_all() {
  local at
  # A process that the check left may keep a file system busy for a while: it is detached then.
  for ((at = ${#MOUNTED[@]} - 1; at >= 0; at--)); do
    umount "${MOUNTED[at]}" || umount --lazy "${MOUNTED[at]}" || true
  done
  MOUNTED=()
}
trap unmount_all EXIT

failed=0
for check in "$@"; do
  case $check in
    npm) marks=(first web npm)
      commands='cmake --preset web && cmake --build --preset web --target npm_package &&
        cd build/web && npm install -g ./pwcalc-*.tgz && cd / &&
        printf "1\n" | pwcalc && costab </dev/null >/dev/null && man -w pwcalc costab' ;;
    reproducible) marks=(first windows aarch64 i686 armhf s390x web npm reproducible)
      commands='bash .ci/reproducible.sh' ;;
    # The web workflow's audit runs on the tools its lock file pins, which the README has
    # installed with npm ci after the package line.
    web) marks=(first web)
      commands='npm ci --prefix tests/web/audit --no-audit --no-fund &&
        cmake --workflow --preset web' ;;
    default | portable | sanitize) marks=(first)
      commands="cmake --workflow --preset $check" ;;
    *) marks=(first "$check")
      commands="cmake --workflow --preset $check" ;;
  esac
  packages=""
  for mark in "${marks[@]}"; do packages+=" $(readme_line "$mark")"; done
  root=$OUT/root-$check
  log=$OUT/$check.log
  echo "== fresh-debian: $check: apt-get install$packages; then $commands (log: $log) =="
  rm -rf "$root"
  cp -a "$BASE" "$root"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # A machine whose network adds certificate authorities of its own names them for Node.js in
  # NODE_EXTRA_CA_CERTS: the root gets that file, so that npm reaches its registry there too.
  extra_env=()
  if [[ -n ${NODE_EXTRA_CA_CERTS:-} && -f $NODE_EXTRA_CA_CERTS ]]; then
    cp "$NODE_EXTRA_CA_CERTS" "$root/root/extra-ca-certificates.crt"
    extra_env=(NODE_EXTRA_CA_CERTS=/root/extra-ca-certificates.crt)
  fi
  git clone --quiet "$ROOT" "$root/root/pwcalc"
  git -C "$root/root/pwcalc" checkout --quiet --detach "$(git rev-parse HEAD)"
  mount -t proc proc "$root/proc" && MOUNTED+=("$root/proc")
  mount --bind /dev "$root/dev" && MOUNTED+=("$root/dev")
  mount --bind /dev/pts "$root/dev/pts" && MOUNTED+=("$root/dev/pts")
  start=$SECONDS
  # shellcheck disable=SC2086  # the packages are words
  if chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
    DEBIAN_FRONTEND=noninteractive "${extra_env[@]}" \
    bash -c "apt-get update && apt-get install -y $packages && cd /root/pwcalc && $commands" \
    >"$log" 2>&1 </dev/null; then
    echo "== fresh-debian: $check: pass, $((SECONDS - start)) s =="
  else
    echo "== fresh-debian: $check: FAIL, $((SECONDS - start)) s; the end of $log: =="
    tail -n 30 "$log"
    failed=1
  fi
  unmount_all
  # Never remove a root below which anything is still mounted (its /dev is the machine's).
  if grep -q " $root/" /proc/mounts; then
    echo "fresh-debian: $root is left: something is still mounted there" >&2
    failed=1
  else
    rm -rf "$root"
  fi
done
exit "$failed"
