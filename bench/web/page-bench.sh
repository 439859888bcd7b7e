#!/usr/bin/env bash
# The web page's figures: what a player downloads on a first visit (each file as served and
# gzip-compressed, as a web server would send it; the game's files carry a hash of their content in
# their names, shown here without it), and, from a run of the page in headless chromium, the time to the
# first drawn frame, to a start from the service worker's cache and the driving frame rate.
# Usage: bench/web/page-bench.sh [SITE]   (default build-web/site)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
site="${1:-$root/build-web/site}"
[ -f "$site/index.html" ] || { echo "bench/web/page-bench.sh: no page in $site: run make web-build" >&2; exit 1; }
total=0
total_gz=0
shopt -s nullglob
for f in index.html index.js index.wasm index.data sw.js; do
  case "$f" in
  index.js | index.wasm | index.data) found=("$site"/index.????????????????."${f#index.}") ;;
  *) found=("$site/$f") ;;
  esac
  if [ ${#found[@]} -ne 1 ] || [ ! -f "${found[0]}" ]; then
    echo "bench/web/page-bench.sh: expected one $f (hashed) in $site, found ${#found[@]}: run make web-build" >&2
    exit 1
  fi
  size=$(stat -c %s "${found[0]}")
  gz=$(gzip -9c "${found[0]}" | wc -c)
  total=$((total + size))
  total_gz=$((total_gz + gz))
  printf "download: %-10s %9d bytes, %9d gzipped\n" "$f" "$size" "$gz"
done
printf "download: %-10s %9d bytes, %9d gzipped\n" "in all" "$total" "$total_gz"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$root/web/test/browser-test.py" "$site" "$out" | grep '^figure:' || {
  echo "bench/web/page-bench.sh: the page did not play through; run web/test/browser-test.py to see why" >&2
  exit 1
}
