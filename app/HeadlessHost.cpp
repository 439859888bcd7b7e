/*
 * Answers each input line with the console's reply, flushed at once so that a program on the other
 * end of a pipe can wait for it. Game time passes only through the frame callback given to the
 * console, which also times the game logic.
 */
#include "app/HeadlessHost.h"

#include <string>

#include "app/Console.h"
#include "app/FrameStats.h"
#include "app/Game.h"

namespace sky {

int runHeadless(Game& game, std::istream& in, std::ostream& out) {
    FrameStats stats;
    auto frame = [&](double s) {
        auto t0 = std::chrono::steady_clock::now();
        game.frame(s);
        stats.record(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
                     0);
    };
    Console console(game, {frame, nullptr, [&stats] {
                               std::string line = stats.line();
                               stats.clear();
                               return line;
                           }});
    // Quit is checked before reading, so nothing after a quit command is waited for.
    for (std::string line; !console.quitRequested() && std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out << console.execute(line) << '\n' << std::flush;
    }
    return console.exitCode();
}

} // namespace sky
