#pragma once
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace sky {

class Game;
class ProgressStore;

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

    // One command line as a handler sees it: the words (the command's name first) and the whole line.
    struct Command;
    struct Call {
        const Command& command;
        const std::vector<std::string>& words;
        const std::string& line;
        const std::string& arg(size_t i) const { return words[i + 1]; }
    };
    // One row of the command table. A line whose word count is outside [minArgs, maxArgs] answers
    // "error: usage: " and the usage without reaching the handler.
    struct Command {
        const char* name;
        const char* usage;
        int minArgs, maxArgs;
        std::string (*run)(Console& console, const Call& call);
    };
    static constexpr int kAnyArgs = 1 << 30;
    static std::span<const Command> commands();

    Console(Game& game, Host host) : game_(game), host_(std::move(host)) {}

    // Runs one command line and returns its answer (without the final newline).
    std::string execute(const std::string& line);
    bool quitRequested() const { return quit_; }
    // Nonzero when the game cannot go on (a scene failed to load): the process exits with it.
    int exitCode() const { return exitCode_; }

  private:
    static const Command* find(const std::string& name);
    // More than a day of frames is refused.
    std::string runFrames(long long frames);
    ProgressStore& store();

    Game& game_;
    Host host_;
    bool quit_ = false;
    int exitCode_ = 0;
};

} // namespace sky
