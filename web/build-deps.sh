#!/usr/bin/env bash
# Builds the third-party libraries of the WebAssembly build from Debian's own sources, as static wasm
# libraries with their headers under build-web/deps/. Safe to run again: each step is skipped once its
# result is there. Usage: web/build-deps.sh   (JOBS=N to choose the parallelism, default 6)
set -euo pipefail
trap 'echo "web/build-deps.sh: stopped at line $LINENO: $BASH_COMMAND (status $?)" >&2' ERR

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-web"
src="$out/src"
deps="$out/deps"
jobs="${JOBS:-6}"

die() { echo "web/build-deps.sh: $*" >&2; exit 1; }
step_start() { step_name="$1"; step_t0=$(date +%s); echo "== $step_name"; }
step_end() { echo "== $step_name: $(($(date +%s) - step_t0)) s"; }

source "$root/tools/apt-get.sh"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# The compiler, and the host tools the sources need to unpack (dpkg-source) and to make SQLite's single
# source file (tclsh); ninja for the game's build; the fonts the page packages; python for making the site
# and serving it; rsvg-convert for the icons.
packages=(emscripten dpkg-dev cmake make ninja-build tcl build-essential fonts-dejavu-core python3 librsvg2-bin)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  step_start "installing ${missing[*]}"
  apt_get update -qq || die "apt-get update failed (above)"
  apt_get install -y -qq --no-install-recommends "${missing[@]}" || die "could not install ${missing[*]} (above)"
  step_end
fi

# Emscripten's tools are node scripts that need Debian's node modules (acorn...), which a node from
# elsewhere does not look for.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
command -v emcc >/dev/null || die "emcc is not on PATH after installing emscripten"
emcc --version >/dev/null 2>&1 || die "emcc does not run: $(emcc --version 2>&1 | tail -3)"

# apt-get source needs deb-src entries for the release the machine's deb entries name.
added=$("${sudo_cmd[@]}" bash "$root/web/add-deb-src.sh") || die "could not add deb-src entries (above)"
if [ "$added" != "present" ]; then
  step_start "deb-src entries: $added"
  apt_get update -qq || die "apt-get update with the deb-src entries failed"
  step_end
fi

# Fetches a Debian source package once; prints its unpacked folder.
fetch() {
  local pkg="$1" dir
  dir=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | head -1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -qq "$pkg" >&2) || die "apt-get source $pkg failed"
    dir=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | head -1)
  fi
  [ -n "$dir" ] || die "apt-get source $pkg left no $2-* folder in $src"
  echo "$dir"
}

mkdir -p "$src" "$deps"
step_start "fetching sources"
sdl_src=$(fetch libsdl2 libsdl2)
bullet_src=$(fetch bullet bullet)
sqlite_src=$(fetch sqlite3 sqlite3)
gtest_src=$(fetch googletest googletest)
step_end

if [ ! -f "$deps/lib/libSDL2.a" ]; then
  step_start "SDL2"
  emcmake cmake -S "$sdl_src" -B "$out/sdl2" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF >"$out/sdl2.log" 2>&1 ||
    die "configuring SDL2 failed; see $out/sdl2.log"
  cmake --build "$out/sdl2" -j "$jobs" >>"$out/sdl2.log" 2>&1 || die "building SDL2 failed; see $out/sdl2.log"
  cmake --install "$out/sdl2" >>"$out/sdl2.log" 2>&1 || die "installing SDL2 failed; see $out/sdl2.log"
  step_end
fi

if [ ! -f "$deps/lib/libBulletDynamics.a" ]; then
  step_start "Bullet"
  emcmake cmake -S "$bullet_src" -B "$out/bullet" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF >"$out/bullet.log" 2>&1 ||
    die "configuring Bullet failed; see $out/bullet.log"
  cmake --build "$out/bullet" -j "$jobs" --target BulletCollision BulletDynamics LinearMath \
    >>"$out/bullet.log" 2>&1 || die "building Bullet failed; see $out/bullet.log"
  # Only the three libraries the game links, and their headers (the library's own include layout).
  mkdir -p "$deps/lib" "$deps/include/bullet"
  for lib in BulletCollision BulletDynamics LinearMath; do
    cp "$(find "$out/bullet" -name "lib$lib.a" | head -1)" "$deps/lib/" || die "no lib$lib.a was built"
  done
  (cd "$bullet_src/src" && find . -name '*.h' \( -path './BulletCollision/*' -o -path './BulletDynamics/*' \
    -o -path './LinearMath/*' -o -name 'btBullet*Common.h' \) -exec cp --parents {} "$deps/include/bullet/" \;)
  step_end
fi

if [ ! -f "$deps/lib/libsqlite3.a" ]; then
  step_start "SQLite"
  # The single-file source is made by the host build's tools; only that file is compiled to wasm.
  mkdir -p "$out/sqlite3"
  if [ ! -f "$out/sqlite3/sqlite3.c" ]; then
    (cd "$out/sqlite3" && "$sqlite_src/configure" --disable-tcl >"$out/sqlite3.log" 2>&1 &&
      make sqlite3.c >>"$out/sqlite3.log" 2>&1) || die "making sqlite3.c failed; see $out/sqlite3.log"
  fi
  # No threads and no loadable extensions in the browser.
  emcc -O2 -c "$out/sqlite3/sqlite3.c" -o "$out/sqlite3/sqlite3.o" -DSQLITE_THREADSAFE=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 >>"$out/sqlite3.log" 2>&1 ||
    die "compiling sqlite3.c failed; see $out/sqlite3.log"
  mkdir -p "$deps/lib" "$deps/include"
  emar rcs "$deps/lib/libsqlite3.a" "$out/sqlite3/sqlite3.o"
  cp "$out/sqlite3/sqlite3.h" "$out/sqlite3/sqlite3ext.h" "$deps/include/"
  step_end
fi

if [ ! -f "$deps/lib/libgtest.a" ]; then
  step_start "GoogleTest"
  emcmake cmake -S "$gtest_src" -B "$out/googletest" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
    -Dgtest_disable_pthreads=ON >"$out/googletest.log" 2>&1 || die "configuring GoogleTest failed; see $out/googletest.log"
  cmake --build "$out/googletest" -j "$jobs" >>"$out/googletest.log" 2>&1 ||
    die "building GoogleTest failed; see $out/googletest.log"
  cmake --install "$out/googletest" >>"$out/googletest.log" 2>&1 ||
    die "installing GoogleTest failed; see $out/googletest.log"
  step_end
fi

# The header-only libraries come from the machine's Debian packages, each linked in alone so that the
# rest of /usr/include (the desktop's SDL and GL headers) stays out of the browser build.
for h in glm nlohmann stb; do
  [ -d "/usr/include/$h" ] || die "/usr/include/$h is missing: install the desktop build's packages (make deps)"
  ln -sfn "/usr/include/$h" "$deps/include/$h"
done

# Debian's stb package ships the implementations compiled (-lstb); the same for the browser, of the
# parts the game uses.
if [ ! -f "$deps/lib/libstb.a" ]; then
  step_start "stb"
  mkdir -p "$out/stb"
  printf '#define STB_%s_IMPLEMENTATION\n#include <stb_%s.h>\n' TRUETYPE truetype IMAGE_WRITE image_write IMAGE image \
    >"$out/stb/stb.c"
  emcc -O2 -c "$out/stb/stb.c" -o "$out/stb/stb.o" -isystem "$deps/include/stb" >"$out/stb.log" 2>&1 ||
    die "compiling stb failed; see $out/stb.log"
  emar rcs "$deps/lib/libstb.a" "$out/stb/stb.o"
  step_end
fi

# How the game's CMake files find the libraries: pkg-config files and package configs of the same names
# as on the desktop. On the web there is no GL loader: engine/render/Gl.h includes the GLES 3 header.
mkdir -p "$deps/lib/pkgconfig" "$deps/lib/cmake/glm" "$deps/lib/cmake/nlohmann_json"
pc() { printf 'Name: %s\nDescription: %s\nVersion: %s\nCflags: %s\nLibs: %s\n' "$@" >"$deps/lib/pkgconfig/$1.pc"; }
pc bullet "Bullet physics" 3.24 "-I$deps/include/bullet" "-L$deps/lib -lBulletDynamics -lBulletCollision -lLinearMath"
pc stb "stb headers" 0 "-I$deps/include/stb" "-L$deps/lib -lstb"
pc epoxy "no GL loader: engine/render/Gl.h includes GLES 3 itself" 1.5.10 "" ""
header_package() { # name target version
  printf 'if(NOT TARGET %s)\n  add_library(%s INTERFACE IMPORTED)\n  set_target_properties(%s PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "%s")\nendif()\n' \
    "$2" "$2" "$2" "$deps/include" >"$deps/lib/cmake/$1/$1Config.cmake"
  printf 'set(PACKAGE_VERSION %s)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n' "$3" >"$deps/lib/cmake/$1/$1ConfigVersion.cmake"
}
header_package glm glm::glm 0.9.9.8
header_package nlohmann_json nlohmann_json::nlohmann_json 3.11.2

echo "web deps ready in $deps:"
ls -l "$deps/lib"/*.a
