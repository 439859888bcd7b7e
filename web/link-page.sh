#!/usr/bin/env bash
# Links the game of the shims build (web/build-game.sh --shims) into a web page with the scene files, the
# fonts and the glyph atlas packaged, to see that it links for the browser and how big it is. The game's
# loop runs as the browser's main loop, one step per frame.
# Usage: web/link-page.sh   (writes build-web/page/skyport.html, .js, .wasm, .data)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-web/game-shims"
page="$root/build-web/page"
die() { echo "web/link-page.sh: $*" >&2; exit 1; }
[ $# -eq 0 ] || die "takes no options"

export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
[ -f "$build/skyport.js" ] || die "no game in $build: run web/build-game.sh --shims first"
[ -f "$build/glyph-atlas.bin" ] || die "no glyph atlas in $build"
fonts=/usr/share/fonts/truetype/dejavu
for f in DejaVuSans.ttf DejaVuSans-Bold.ttf; do [ -f "$fonts/$f" ] || die "missing $fonts/$f (fonts-dejavu-core)"; done

# The game's own link line, with the browser's file system in place of node's and the files packaged
# where the game looks for them today (the scenes beside the sources, the fonts where Debian keeps them).
link=$(cd "$build" && ninja -t commands skyport | tail -1 | sed 's/^: && //; s/ && :$//')
case "$link" in *"-o skyport.js"*) ;; *) die "unexpected link line for skyport: $link" ;; esac
link=${link//-sNODERAWFS=1/}
link=${link//-o skyport.js/-o $page/skyport.html}
mkdir -p "$page"
start=$(date +%s)
(cd "$build" && eval "$link -O3 -sMINIFY_HTML=0 -sENVIRONMENT=web \
  --preload-file $root/scenes@$root/scenes \
  --preload-file $fonts/DejaVuSans.ttf@$fonts/DejaVuSans.ttf \
  --preload-file $fonts/DejaVuSans-Bold.ttf@$fonts/DejaVuSans-Bold.ttf \
  --preload-file $build/glyph-atlas.bin@/glyph-atlas.bin") || die "linking the page failed"
echo "linked in $(($(date +%s) - start)) s:"
ls -l "$page"
