#pragma once
// The browser build's <epoxy/gl.h>: there is no GL loader on the web, WebGL 2 is GLES 3 and its functions
// are linked directly. engine/render/Gl.h would include <GLES3/gl3.h> itself on the web; until it does,
// this header stands in so that the renderer compiles unchanged.
#include <GLES3/gl3.h>
