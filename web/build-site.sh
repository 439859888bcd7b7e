#!/usr/bin/env bash
# Builds the game as a web page: installs what is missing (web/build-deps.sh: Debian's Emscripten and
# the libraries from Debian's sources), then compiles the game for the browser into build-web/site/, a
# folder of static files (index.html, the game's index.<hash>.js, .wasm and .data, the manifest, its icons
# and the service worker sw.js) that any web server can serve.
# Usage: web/build-site.sh   (JOBS=N to choose the parallel jobs)
set -euo pipefail
trap 'echo "web/build-site.sh: stopped at line $LINENO: $BASH_COMMAND (status $?)" >&2' ERR

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
build="$root/build-web/game"
site="$root/build-web/site"
die() { echo "web/build-site.sh: $*" >&2; exit 1; }
[ $# -eq 0 ] || die "takes no options"

JOBS="$jobs" bash "$root/web/build-deps.sh"
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
mkdir -p "$build"
cmake -G Ninja -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/web/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DSKYPORT_WEB_SHIMS=OFF -DSKYPORT_WERROR=ON -DSKYPORT_SITE="$site" >"$build.log" 2>&1 ||
  die "configuring failed; see $build.log"
# Only the game and its site: the tests run on the desktop and in the browser test (web/test/).
cmake --build "$build" -j "$jobs" --target skyport_site >>"$build.log" 2>&1 || {
  grep -E '^FAILED: |error:' "$build.log" | head -20 >&2
  die "building failed; see $build.log"
}
echo "web/build-site.sh: the page is in $site:"
ls -l "$site"
