#!/usr/bin/env bash
# Runs every benchmark binary of a build folder; the GL ones under a virtual display when none is set.
set -euo pipefail
build=${1:-build-bench}
for b in "$build"/bench/*/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  case "$(basename "$b")" in
    render_bench|render_passes_bench|window_bench)
      if [ -z "${DISPLAY:-}" ]; then
        bash "$(dirname "$0")/../tests/render/run-under-xvfb.sh" "$b" --benchmark_counters_tabular=true
        [ "$(basename "$b")" = render_passes_bench ] &&
          LP_NUM_THREADS=2 bash "$(dirname "$0")/../tests/render/run-under-xvfb.sh" "$b" --benchmark_counters_tabular=true
        continue
      fi ;;
  esac
  "$b" --benchmark_counters_tabular=true
  [ "$(basename "$b")" = render_passes_bench ] && LP_NUM_THREADS=2 "$b" --benchmark_counters_tabular=true
done
if [ -x "$build/skyport" ]; then
  echo "== window"
  bash "$(dirname "$0")/window/window-bench.sh" "$build/skyport"
fi
if [ -f build-web/site/index.html ]; then
  echo "== web page"
  bash "$(dirname "$0")/web/page-bench.sh" build-web/site
fi
