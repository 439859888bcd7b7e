#pragma once
// The one place the renderer pulls in OpenGL. Desktop builds load functions through the loader library; a
// WebAssembly build would include its GLES 3 header here instead.
#include <epoxy/gl.h>
