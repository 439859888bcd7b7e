#!/usr/bin/env bash
# Opens build-web/page/skyport.html in a headless browser (Debian's chromium, WebGL 2 on its CPU
# renderer) for some seconds of page time and saves what it shows; the page's console goes to standard
# output. Usage: web/shoot-page.sh [OUT.png] [SECONDS]   (default build-web/page/shot.png, 30)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
page="$root/build-web/page"
out="$(realpath -m "${1:-$page/shot.png}")"
seconds="${2:-30}"
die() { echo "web/shoot-page.sh: $*" >&2; exit 1; }

[ -f "$page/skyport.html" ] || die "no page in $page: run web/link-page.sh first"
if ! command -v chromium >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends chromium \
    </dev/null || die "could not install chromium"
fi

profile=$(mktemp -d)
port=$((20000 + RANDOM % 20000))
(cd "$page" && exec python3 -m http.server "$port" --bind 127.0.0.1) >"$profile/http.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$profile"' EXIT
sleep 1
kill -0 "$server" 2>/dev/null || die "the local web server did not start: $(cat "$profile/http.log")"

timeout $((seconds * 4 + 30)) chromium --headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader \
  --enable-logging=stderr --v=0 --user-data-dir="$profile/chrome" --window-size=1320,1000 \
  --virtual-time-budget=$((seconds * 1000)) --screenshot="$out" "http://127.0.0.1:$port/skyport.html" \
  2>"$profile/chrome.log" >/dev/null || echo "web/shoot-page.sh: the browser did not finish (a page that never yields)" >&2
sed -n 's/.*:CONSOLE:[0-9]*\] "\(.*\)", source: .*/\1/p' "$profile/chrome.log"
[ -f "$out" ] || die "no picture was taken"
echo "picture: $out"
