#pragma once

namespace sky {

class Game;

// Opens the window and runs the game in it until the player closes it. Returns the exit code; without
// a display it says so in one line and returns nonzero.
int runWindow(Game& game);

} // namespace sky
