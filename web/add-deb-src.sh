#!/usr/bin/env bash
# Makes sure apt has deb-src entries, so that `apt-get source` can fetch the libraries' sources for the
# browser build. Looks at APT_DIR (default /etc/apt): the classic sources.list, one-line *.list files and
# deb822 *.sources files. When a deb-src entry is there already, prints "present" and changes nothing;
# otherwise writes the deb-src twin of every enabled deb entry into APT_DIR/sources.list.d/ (into
# skyport-web-src.sources or skyport-web-src.list, in the form it came in) and prints "added FILE...".
# Exits non-zero, saying why, when there is no deb entry to derive one from.
#   Usage: web/add-deb-src.sh [APT_DIR]      (run as root for /etc/apt)
set -euo pipefail

apt_dir="${1:-/etc/apt}"
die() { echo "web/add-deb-src.sh: $*" >&2; exit 1; }
[ -d "$apt_dir" ] || die "$apt_dir is not a folder"

# Every file apt reads, in apt's order; globs that match nothing vanish.
shopt -s nullglob
one_line=()
[ -f "$apt_dir/sources.list" ] && one_line+=("$apt_dir/sources.list")
one_line+=("$apt_dir"/sources.list.d/*.list)
deb822=("$apt_dir"/sources.list.d/*.sources)

# One-line entries: "deb [options] URI suite components", comments and blank lines aside.
one_line_entries() { # kind
  [ ${#one_line[@]} -eq 0 ] || awk -v kind="$1" '{ sub(/#.*/, ""); sub(/[ \t]+$/, "") } $1 == kind { print }' "${one_line[@]}"
}

# deb822 stanzas (blank-line separated) that are enabled and whose Types has the given kind, with the
# Types line changed to deb-src when asked; comment lines dropped.
deb822_stanzas() { # kind, "rewrite" or ""
  [ ${#deb822[@]} -eq 0 ] && return 0
  awk -v kind="$1" -v rewrite="$2" '
    function flush() {
      if (n > 0 && wanted && !disabled) { printf "%s", (printed++ ? "\n" : ""); for (i = 1; i <= n; i++) print line[i] }
      n = 0; wanted = 0; disabled = 0
    }
    FNR == 1 { flush() }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    {
      if (tolower($1) == "types:") {
        for (i = 2; i <= NF; i++) if ($i == kind) wanted = 1
        if (rewrite != "") $0 = "Types: deb-src"
      }
      if (tolower($1) == "enabled:" && tolower($2) == "no") disabled = 1
      line[++n] = $0
    }
    END { flush() }' "${deb822[@]}"
}

if [ -n "$(one_line_entries deb-src)" ] || [ -n "$(deb822_stanzas deb-src "")" ]; then
  echo "present"
  exit 0
fi

# The twin of every deb entry, each in its own form. A machine with both forms may name a mirror twice;
# apt only warns about that, while a missed one would leave its sources out.
mkdir -p "$apt_dir/sources.list.d" || die "cannot create $apt_dir/sources.list.d"
written=()
entries=$(deb822_stanzas deb rewrite)
if [ -n "$entries" ]; then
  written+=("$apt_dir/sources.list.d/skyport-web-src.sources")
  printf '%s\n' "$entries" >"${written[-1]}" || die "cannot write ${written[-1]}"
fi
# A cdrom entry has no sources to give.
entries=$(one_line_entries deb | grep -v 'cdrom:' | sed 's/^[ \t]*deb\([ \t]\)/deb-src\1/' || true)
if [ -n "$entries" ]; then
  written+=("$apt_dir/sources.list.d/skyport-web-src.list")
  printf '%s\n' "$entries" >"${written[-1]}" || die "cannot write ${written[-1]}"
fi
[ ${#written[@]} -gt 0 ] ||
  die "found no deb entry in $apt_dir/sources.list or $apt_dir/sources.list.d/ to derive a deb-src entry from"
echo "added ${written[*]}"
