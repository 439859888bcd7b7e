// web/link-page.sh --frames: with a frame cap the game's loop waits in SDL_Delay, where Asyncify
// returns to the browser, which then shows the frame.
Module["arguments"] = ["--fps", "30"];
