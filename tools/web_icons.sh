#!/usr/bin/env bash
# The web page's icons for its manifest (web/icon-192.png, web/icon-512.png): web/favicon.svg
# drawn by headless Chromium at 192 and 512 pixels on a transparent ground. Run by hand when the
# favicon changes; the PNGs are committed, so that the site's build needs no image tool.
#
#   tools/web_icons.sh [CHROMIUM]      (default: chromium)
set -euo pipefail
cd "$(dirname "$0")/.."
chromium=${1:-chromium}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sandbox=()
if [ "$(id -u)" -eq 0 ]; then sandbox=(--no-sandbox); fi
for size in 192 512; do
  cat >"$scratch/icon.html" <<HTML
<!DOCTYPE html><html><head><style>html, body { margin: 0; background: transparent; }
img { display: block; width: ${size}px; height: ${size}px; }</style></head>
<body><img src="file://$PWD/web/favicon.svg" alt=""></body></html>
HTML
  "$chromium" --headless --disable-gpu "${sandbox[@]}" --hide-scrollbars --no-first-run \
    --user-data-dir="$scratch/profile" --default-background-color=00000000 \
    --window-size="$size,$size" --screenshot="$PWD/web/icon-$size.png" \
    "file://$scratch/icon.html" 2>/dev/null
done
ls -l web/icon-192.png web/icon-512.png
