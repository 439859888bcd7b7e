// Until the game has its browser seams: name the video driver, so that the display check
// (app/WindowHost.cpp:151) lets the page go on to open its WebGL 2 canvas.
Module["preRun"] = (Module["preRun"] || []).concat([() => { ENV["SDL_VIDEODRIVER"] = "emscripten"; }]);
