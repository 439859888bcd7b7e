// The page probe's answer to app/WindowHost.cpp:167-169, linked with --wrap: the game asks for GL 3.3
// core, the browser has GLES 3.0 (WebGL 2). The seam is the window asking for ES 3.0 on the web.
#include <SDL.h>

int __real_SDL_GL_SetAttribute(SDL_GLattr attr, int value);

int __wrap_SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    if (attr == SDL_GL_CONTEXT_PROFILE_MASK) value = SDL_GL_CONTEXT_PROFILE_ES;
    if (attr == SDL_GL_CONTEXT_MINOR_VERSION) value = 0;
    return __real_SDL_GL_SetAttribute(attr, value);
}
