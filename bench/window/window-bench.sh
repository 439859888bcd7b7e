#!/usr/bin/env bash
# The game in a 1280x720 window under the software renderer, at high and at low quality: frame times and
# draw calls of the animated loading scene and of the gameplay scene driven by the autopilot, time from
# process start to the first drawn frame, peak memory, and the game's own memory (own_mb: see the README's
# `stats`) in level 20's gameplay beside its aim.
# Usage: window-bench.sh SKYPORT_BINARY   (starts its own virtual display when DISPLAY is unset)
set -euo pipefail
exe=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/script.txt" <<'CMDS'
frames 1
stats
wait 1.1
load Loading
frames 2
stats
wait 3.5
stats
set CurrentLevel 1
load MainGameScene
wait 2.5
stats
autopilot on
wait 5
stats
autopilot off
set CurrentLevel 20
load MainGameScene
wait 2.5
autopilot on
wait 5
stats
CMDS
run() {
  "$exe" --script "$work/script.txt" --window 1280x720 --data-dir "$work/data" --quality "$1" 2>/dev/null
}
for quality in high low; do
  if [ -z "${DISPLAY:-}" ]; then
    out=$(bash "$here/../../tests/render/run-under-xvfb.sh" bash -c "$(declare -f run); exe='$exe' work='$work' run $quality")
  else
    out=$(run $quality)
  fi
  echo "$quality first frame:   $(echo "$out" | sed -n 2p | grep -o 'first_frame_ms=[0-9.]*')"
  echo "$quality loading scene: $(echo "$out" | sed -n 8p)"
  echo "$quality gameplay:      $(echo "$out" | sed -n 15p)"
  own=$(echo "$out" | sed -n 22p | grep -o 'own_mb=[0-9.]*' | cut -d= -f2)
  echo "$quality level 20 own memory: ${own:-?} MB (aim: at most 48 MB on the software renderer's own choice, low)"
done
