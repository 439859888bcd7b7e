#!/usr/bin/env bash
# web/add-deb-src.sh on apt folders of each shape a Debian machine has: what it writes, what it answers.
#   Usage: add-deb-src-test.sh PATH/TO/add-deb-src.sh
set -uo pipefail
script="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

mirror="http://deb.debian.org/debian"
classic="# deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 DVD Binary-1]/ bookworm main

deb $mirror bookworm main non-free-firmware
#deb-src $mirror bookworm main non-free-firmware
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://security.debian.org/debian-security bookworm-security main  # security
"
stanza="# Debian's own mirror
Types: deb
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://example.invalid/off
Suites: bookworm
Components: main
Enabled: no"

# case: files to make (name=content, names relative to the apt folder) | expected answer | expected files
run_case() { # name, answer wanted, then pairs of "file" "content" to expect after, after "--" the inputs
  local name="$1" want="$2"; shift 2
  local dir="$work/$name"; mkdir -p "$dir/sources.list.d"
  while [ "$1" != "--" ]; do
    printf '%s' "$2" >"$dir/$1.expected"; shift 2
  done
  shift
  while [ $# -gt 0 ]; do printf '%s\n' "$2" >"$dir/$1"; shift 2; done
  local answer status
  answer=$(bash "$script" "$dir" 2>"$work/$name.err"); status=$?
  answer=${answer//$dir\//}
  local ok=1
  if [ "$want" = "error" ]; then
    [ $status -ne 0 ] && [ -s "$work/$name.err" ] || ok=0
  else
    [ $status -eq 0 ] && [ "$answer" = "$want" ] || ok=0
  fi
  for expected in "$dir"/*.expected; do
    [ -e "$expected" ] || continue
    local file; file=$(basename "$expected" .expected); file=${file//%//}
    if ! diff -u "$expected" "$dir/$file" >"$work/$name.diff" 2>&1; then ok=0; cat "$work/$name.diff"; fi
  done
  if [ $ok -eq 1 ]; then
    echo "ok    $name: $answer"
  else
    echo "FAIL  $name: wanted '$want', answered '$answer' (status $status): $(cat "$work/$name.err")"
    failures=$((failures + 1))
  fi
}

# Expected files are named with % for / (sources.list.d%skyport-web-src.list).
run_case classic-only "added sources.list.d/skyport-web-src.list" \
  "sources.list.d%skyport-web-src.list" "deb-src $mirror bookworm main non-free-firmware
deb-src [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://security.debian.org/debian-security bookworm-security main
" -- sources.list "$classic"

run_case deb822-only "added sources.list.d/skyport-web-src.sources" \
  "sources.list.d%skyport-web-src.sources" "Types: deb-src
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
" -- sources.list.d/debian.sources "$stanza"

run_case both "added sources.list.d/skyport-web-src.sources sources.list.d/skyport-web-src.list" \
  "sources.list.d%skyport-web-src.list" "deb-src $mirror bookworm main
" -- sources.list.d/debian.sources "$stanza" sources.list "deb $mirror bookworm main"

run_case neither error -- sources.list "# nothing but a comment"
run_case no-files-at-all error --

run_case classic-has-deb-src present -- sources.list "deb $mirror bookworm main
deb-src $mirror bookworm main"
run_case list-file-has-deb-src present -- sources.list "deb $mirror bookworm main" \
  sources.list.d/src.list "  deb-src $mirror bookworm main"
run_case deb822-has-deb-src present -- sources.list.d/debian.sources "Types: deb deb-src
URIs: $mirror
Suites: bookworm
Components: main"
run_case only-a-disabled-deb-src "added sources.list.d/skyport-web-src.list" \
  "sources.list.d%skyport-web-src.list" "deb-src $mirror bookworm main
" -- sources.list "deb $mirror bookworm main" sources.list.d/off.sources "Types: deb-src
URIs: $mirror
Suites: bookworm
Components: main
Enabled: no"

# Run twice, the second run finds what the first wrote.
dir="$work/classic-only"
again=$(bash "$script" "$dir" 2>&1)
if [ "$again" = "present" ]; then echo "ok    second run: present"; else
  echo "FAIL  second run: wanted 'present', answered '$again'"; failures=$((failures + 1)); fi

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
