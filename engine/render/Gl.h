#pragma once
// The one place the renderer pulls in OpenGL. Desktop builds load functions through the loader library; the
// browser build links WebGL 2's GLES 3 functions directly.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#include <emscripten/html5.h>
#else
#include <epoxy/gl.h>
#endif

namespace sky {

// The current context's version as major * 10 + minor (33 for 3.3).
inline int glVersionTimesTen() {
#ifdef __EMSCRIPTEN__
    return 30; // WebGL 2 is GLES 3.0, the only context the browser build asks for
#else
    return epoxy_gl_version();
#endif
}

// Whether the current context is desktop OpenGL rather than OpenGL ES.
inline bool glIsDesktop() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

// The renderer's own name (a browser otherwise gives only its own), or "" when unknown.
inline const char* glRendererName() {
#ifdef __EMSCRIPTEN__
    constexpr GLenum kUnmaskedRenderer = 0x9246; // WEBGL_debug_renderer_info
    emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), "WEBGL_debug_renderer_info");
    const GLubyte* name = glGetString(kUnmaskedRenderer);
    if (!name) name = glGetString(GL_RENDERER);
#else
    const GLubyte* name = glGetString(GL_RENDERER);
#endif
    return name ? reinterpret_cast<const char*>(name) : "";
}

} // namespace sky
