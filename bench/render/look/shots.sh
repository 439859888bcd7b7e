#!/usr/bin/env bash
# Screenshots of level 1 by day and level 20 at night at low and high quality, past each level's
# one-second set-up, under a virtual display:  shots.sh SKYPORT OUT_DIR TAG
# writes OUT_DIR/L1-low-TAG.png, L1-high-TAG.png, L20-low-TAG.png and L20-high-TAG.png. The game's time
# steps by whole frames and the seed is fixed, so two runs of one build give the same pixels.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 SKYPORT OUT_DIR TAG" >&2
  exit 2
fi
game=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
tag=$3
here=$(dirname "$0")
for quality in low high; do
  work=$(mktemp -d)
  # The start-up scenes run first; a scene asked for while they do is taken over by the menu.
  cat > "$work/commands" <<COMMANDS
wait 4
set CurrentBus 1
set CurrentLevel 1
load MainGameScene
wait 1.6
shot $out/L1-$quality-$tag.png
set CurrentLevel 20
load MainGameScene
wait 1.6
shot $out/L20-$quality-$tag.png
wait 0.1
quit
COMMANDS
  bash "$here/../../../tests/render/run-under-xvfb.sh" "$game" --seed 7 --data-dir "$work" \
    --quality "$quality" --script "$work/commands" > "$work/answers" 2>&1 ||
    { cat "$work/answers" >&2; exit 1; }
  if grep -q '^error' "$work/answers"; then
    cat "$work/answers" >&2
    exit 1
  fi
  rm -rf "$work"
done
