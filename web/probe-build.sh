#!/usr/bin/env bash
# Builds the game, its tools and its tests for the browser with the libraries of web/build-deps.sh, going
# on past failures so that one run lists every file that does not compile or link yet.
# Usage: web/probe-build.sh [--shims]   (build folder build-web/probe, or build-web/probe-shims with --shims)
set -euo pipefail
trap 'echo "web/probe-build.sh: stopped at line $LINENO: $BASH_COMMAND (status $?)" >&2' ERR

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-6}"
shims=OFF
dir="$root/build-web/probe"
case "${1:-}" in
  "") ;;
  --shims) shims=ON; dir="$root/build-web/probe-shims" ;;
  *) echo "web/probe-build.sh: unknown option '$1' (only --shims)" >&2; exit 2 ;;
esac

export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
[ -f "$root/build-web/deps/lib/libSDL2.a" ] || { echo "web/probe-build.sh: run web/build-deps.sh first" >&2; exit 1; }
command -v ninja >/dev/null || { echo "web/probe-build.sh: needs ninja (apt-get install ninja-build)" >&2; exit 1; }

# A fresh cache each time: pkg-config answers are cached, and build-deps.sh may have changed them.
rm -f "$dir/CMakeCache.txt"
# Tests are listed when ctest runs them (under node), not at build time.
cmake -G Ninja -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/web/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DSKYPORT_WEB_SHIMS="$shims" -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >"$dir.log" 2>&1 ||
  { echo "web/probe-build.sh: configuring failed; see $dir.log" >&2; exit 1; }
status=0
cmake --build "$dir" -j "$jobs" -- -k 0 >>"$dir.log" 2>&1 || status=$?
echo "failed:"
grep -E '^FAILED: ' "$dir.log" | sed 's/^FAILED: /  /' || echo "  nothing"
echo "full log: $dir.log"
exit "$status"
