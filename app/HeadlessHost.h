#pragma once
#include <istream>
#include <ostream>

namespace sky {

class Game;

// Runs the console over a stream without a window: no frame runs except when a command asks for it.
// Returns the process exit code: 0 at end of input or quit, nonzero when the game could not go on.
int runHeadless(Game& game, std::istream& in, std::ostream& out);

} // namespace sky
