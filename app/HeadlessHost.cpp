#include "app/HeadlessHost.h"

#include <string>

#include "app/Console.h"
#include "app/Game.h"

namespace sky {

int runHeadless(Game& game, std::istream& in, std::ostream& out) {
    Console console(game, {[&game](double s) { game.frame(s); }, nullptr});
    for (std::string line; !console.quitRequested() && std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out << console.execute(line) << '\n' << std::flush;
    }
    return console.exitCode();
}

} // namespace sky
