#pragma once
#include <functional>
#include <string>

namespace sky {

class Game;

// The automation console: one command a line, exactly one answer line each (the log command answers its
// lines and then "."). A failing command answers "error: " and a reason; the console goes on.
class Console {
public:
    struct Host {
        // Runs one frame of `seconds` real time (logic, and drawing when there is a window).
        std::function<void(double seconds)> frame;
        // Writes the next drawn frame to a PNG; "" on success, else the reason. Empty when headless.
        std::function<std::string(const std::string& path)> screenshot;
        // Frame timings and memory, one line (see FrameStats).
        std::function<std::string()> stats;
    };
    Console(Game& game, Host host) : game_(game), host_(std::move(host)) {}

    // Runs one command line and returns its answer (without the final newline).
    std::string execute(const std::string& line);
    bool quitRequested() const { return quit_; }
    // Nonzero when the game cannot go on (a scene failed to load): the process exits with it.
    int exitCode() const { return exitCode_; }

private:
    std::string runFrames(long long frames);

    Game& game_;
    Host host_;
    bool quit_ = false;
    int exitCode_ = 0;
};

} // namespace sky
