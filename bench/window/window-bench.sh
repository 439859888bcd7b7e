#!/usr/bin/env bash
# The game in a 1280x720 window under the software renderer, at high and at low quality, each figure beside
# its aim and whether it is met: frame times and draw calls of the animated loading scene and of the
# gameplay scene driven by the autopilot, time from process start to the first drawn frame with an empty
# and with a filled shader cache, the game's own memory (own_mb: see the README's `stats`) in level 20's
# gameplay after each way to it beside its aim, and for every scene on a player's path the longest frame
# of its first second (the frame that builds it included) against twice its median frame. Frames are
# counted with the swap, where a software renderer draws.
# Usage: window-bench.sh SKYPORT_BINARY [memory]   (memory: only the memory figures; starts its own
# virtual display when DISPLAY is unset)
set -euo pipefail
exe=$(realpath "$1")
only=${2:-}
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
# Each scene: a `stats` that empties the record, the load, its first second, then two more seconds for
# the median. A scene the player reaches through the instant loading scene is loaded the same way.
path_scenes=(Menu Settings LevelSelection BusSelection Loading MainGameScene LevelComplete LevelFail)
{
  # The start-up screen (its first frame, then the rest of its second) and the menu it leads to.
  printf 'frames 1\nstats\nwait 0.95\nstats\nwait 1\nstats\nwait 2\nstats\n'
  for s in "${path_scenes[@]}"; do
    printf 'set CurrentLevel 1\nstats\nload %s\nwait 1\nstats\nwait 2\nstats\n' "$s"
  done
  # Straight from the menu into levels, with no loading scene in between.
  for level in 20 7; do
    printf 'load Menu\nwait 1.5\nset CurrentLevel %s\nstats\nload MainGameScene\nwait 1\nstats\nwait 2\nstats\n' \
      "$level"
  done
} > "$work/scenes.txt"
scene_names=("${path_scenes[@]}" "MainGameScene(level 20 from Menu)" "MainGameScene(level 7 from Menu)")

# `run QUALITY SCRIPT CACHE`: the game with its own shader and glyph caches under CACHE.
run() {
  mkdir -p "$3/mesa"
  MESA_SHADER_CACHE_DIR="$3/mesa" XDG_CACHE_HOME="$3/xdg" \
    "$exe" --script "$2" --window 1280x720 --data-dir "$work/data" --quality "$1" 2>/dev/null
}
in_display() {
  if [ -z "${DISPLAY:-}" ]; then
    bash "$here/../../tests/render/run-under-xvfb.sh" bash -c "$(declare -f run); exe='$exe' work='$work' run $*"
  else
    run "$@"
  fi
}
field() { echo "$1" | grep -o "$2=[0-9.]*" | cut -d= -f2; }
first_frame() {
  field "$(echo "$1" | sed -n 2p)" first_frame_ms
}
# `within VALUE LIMIT`: ok when VALUE is at most LIMIT (a missing VALUE is not).
within() { awk -v v="${1:-}" -v l="$2" 'BEGIN { print (v != "" && v + 0 <= l + 0) ? "ok" : "OVER" }'; }
verdict() { awk -v m="${1:-0}" -v d="${2:-0}" 'BEGIN { print (m <= 2 * d) ? "ok" : "OVER" }'; }
twice() { awk -v d="${1:-0}" 'BEGIN { printf "%.1f", 2 * d }'; }
# The frame figures of a `stats` line that say how a stretch of play went.
frames() {
  echo "median $(field "$1" p50_swap_incl_ms) ms, 99th percentile $(field "$1" p99_swap_incl_ms) ms," \
    "longest $(field "$1" max_swap_incl_ms) ms, $(field "$1" fps) fps, $(field "$1" draw_calls) draw calls"
}
for quality in high low; do
  [ "$only" = memory ] && break
  cache="$work/cache-$quality"
  rm -rf "$cache"
  cold=$(in_display "$quality" "$work/script.txt" "$cache")
  warm=$(in_display "$quality" "$work/script.txt" "$cache")
  for run in cold warm; do
    ms=$(first_frame "${!run}")
    printf '%s first frame %-5s %7s ms (aim: within 300 ms) %s\n' "$quality" "$run:" "$ms" "$(within "$ms" 300)"
  done
  echo "$quality loading scene:      $(frames "$(echo "$warm" | sed -n 8p)") (no aim: for comparison)"
  echo "$quality gameplay, level 1:  $(frames "$(echo "$warm" | sed -n 15p)") (no aim: for comparison)"
  own=$(field "$(echo "$warm" | sed -n 22p)" own_mb)
  if [ "$quality" = low ]; then
    echo "$quality level 20 own memory after level 1: ${own:-?} MB (aim: at most 48 MB) $(within "$own" 48)"
  else
    echo "$quality level 20 own memory after level 1: ${own:-?} MB (no aim: the 48 MB are for the software renderer's own choice, low)"
  fi
  out=$(in_display "$quality" "$work/scenes.txt" "$cache")
  startup=$(echo "$out" | sed -n 4p)
  max=$(field "$startup" max_swap_incl_ms)
  median=$(field "$startup" p50_swap_incl_ms)
  printf '%s %-34s max %7s ms, 2x median %7s ms (no aim: the warming up)\n' "$quality" \
    "Startup after its first frame:" "$max" "$(twice "$median")"
  max=$(field "$(echo "$out" | sed -n 6p)" max_swap_incl_ms)
  median=$(field "$(echo "$out" | sed -n 8p)" p50_swap_incl_ms)
  printf '%s %-34s first second max %7s ms, 2x median %7s ms (aim: max within 2x median) %s\n' \
    "$quality" "Menu(from Startup):" "$max" "$(twice "$median")" "$(verdict "$max" "$median")"
  # Then per scene: set, stats, load, wait, stats, wait, stats (the levels from the menu have two more
  # lines in front: load Menu, wait).
  line=9
  for i in "${!scene_names[@]}"; do
    [ "$i" -ge "${#path_scenes[@]}" ] && line=$((line + 2))
    first=$(echo "$out" | sed -n "$((line + 4))p")
    later=$(echo "$out" | sed -n "$((line + 6))p")
    line=$((line + 7))
    max=$(field "$first" max_swap_incl_ms)
    median=$(field "$later" p50_swap_incl_ms)
    printf '%s %-34s first second max %7s ms, 2x median %7s ms (aim: max within 2x median) %s\n' \
      "$quality" "${scene_names[$i]}:" "$max" "$(twice "$median")" "$(verdict "$max" "$median")"
  done
done
# The game's own memory in level 20's gameplay after each way a player may come to it, on the software
# renderer's own choice (low), its shader cache filled: one run a path, so nothing of another path is
# left in the heap. Each path ends with the level driven by the autopilot for five seconds and a `stats`.
level20='set CurrentLevel 20\nload MainGameScene\nwait 2.5\nautopilot on\nwait 5\nstats\n'
# `played N`: level N driven for five seconds, then its complete screen and back to the menu by its button.
played() {
  printf 'set CurrentLevel %s\nload MainGameScene\nwait 2.5\nautopilot on\nwait 5\nautopilot off\n' "$1"
  printf 'load LevelComplete\nwait 1.5\npress Homebtn\nwait 1.5\n'
}
memory_paths=("straight from the menu" "after level 1" "after levels 1 and 5")
memory_script() {
  printf 'wait 2\nload Menu\nwait 1.5\n'
  case "$1" in
    1) played 1 ;;
    2) played 1; played 5 ;;
  esac
  printf "$level20"
}
# A driver that compiles its shaders afresh keeps more than one that reads them from its cache.
printf 'wait 1\n' > "$work/fill.txt"
[ "$only" = memory ] && in_display low "$work/fill.txt" "$work/cache-low" > /dev/null
for i in "${!memory_paths[@]}"; do
  memory_script "$i" > "$work/memory-$i.txt"
  own=$(field "$(in_display low "$work/memory-$i.txt" "$work/cache-low" | grep own_mb | tail -1)" own_mb)
  printf 'low level 20 own memory %-24s %5s MB (aim: at most 48 MB) %s\n' "${memory_paths[$i]}:" "${own:-?}" "$(within "$own" 48)"
done
