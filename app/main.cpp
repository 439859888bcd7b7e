#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/FrameStats.h"
#include "app/Game.h"
#include "app/HeadlessHost.h"
#include "app/WindowHost.h"

int main(int argc, char** argv) {
    sky::processStart(); // the clock for "time to the first frame" starts here
    sky::keepLargeBlocksApart();
    std::vector<std::string> args(argv + 1, argv + argc);
    sky::GameOptions options;
    std::string error;
    if (!sky::parseCommandLine(args, options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(sky::usageText().c_str(), stdout);
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // The browser's main loop goes on calling the game after main has handed over: it lives as long
    // as the page.
    sky::Game& game = *new sky::Game(options);
#else
    sky::Game game(options);
#endif
    if (!game.boot(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    sky::startupMark("booted");
    if (options.headless) return sky::runHeadless(game, std::cin, std::cout);
    return sky::runWindow(game);
}
