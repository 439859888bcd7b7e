#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, and only those that are missing.
set -euo pipefail
trap 'echo "tools/install-deps.sh: stopped at line $LINENO: $BASH_COMMAND (status $?)" >&2' ERR
source "$(dirname "${BASH_SOURCE[0]}")/apt-get.sh"
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libglm-dev nlohmann-json3-dev libstb-dev libsqlite3-dev libbullet-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  xvfb xauth x11-utils libgl1-mesa-dri
  clang libclang-rt-14-dev clang-format git
  chromium python3
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
die() { echo "tools/install-deps.sh: $*" >&2; exit 1; }
apt_get update -qq || die "apt-get update failed (above)"
apt_get install -y -qq --no-install-recommends "${missing[@]}" || die "could not install ${missing[*]} (above)"
