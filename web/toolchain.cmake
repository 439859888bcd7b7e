# The browser build: Emscripten's own toolchain, finding the libraries web/build-deps.sh made in
# build-web/deps under the names the desktop build asks for. Used by web/probe-build.sh.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

get_filename_component(SKYPORT_WEB_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-web/deps" ABSOLUTE)
if(NOT EXISTS "${SKYPORT_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no browser libraries in ${SKYPORT_WEB_DEPS}: run web/build-deps.sh first")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${SKYPORT_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${SKYPORT_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${SKYPORT_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# This Emscripten loads its .wasm with fetch() wherever fetch exists, and node's own fetch takes no file
# paths: node runs the build-time tools and the tests without it.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)

# WebGL 2 is GLES 3; memory grows with the scenes loaded. Emscripten ignores catch blocks unless asked:
# the game catches what a failing platform service throws (scripts/flow/GameConfigs.cpp).
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1")

# SKYPORT_WEB_SHIMS=ON: stand-ins for what the browser lacks (web/probe-shims), to compile and link the
# whole game and see what remains; the programs run under node on the machine's own file system, so that
# the tests and the build-time tools run. Off, the build shows each place that needs a browser seam.
if(SKYPORT_WEB_SHIMS)
  string(APPEND CMAKE_CXX_FLAGS_INIT
      " -include ${CMAKE_CURRENT_LIST_DIR}/probe-shims/ProbeShims.h -isystem ${CMAKE_CURRENT_LIST_DIR}/probe-shims")
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -sNODERAWFS=1")
endif()
