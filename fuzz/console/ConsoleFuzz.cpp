// Feeds lines to the automation console of a headless game, one fresh game (and progress store in a fresh
// folder) each run. Lines that would take the input past a few seconds of frames in all are skipped so
// one input stays quick; everything else goes through as typed.
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "app/Console.h"
#include "app/Game.h"

namespace {

// Frames are what an input spends its time on: a few seconds of them per input, however many lines ask,
// so that long scripts cost about what short ones do and the fuzzer can afford to try them.
constexpr double kMaxSeconds = 4;
constexpr int kMaxLines = 64;

// The game seconds a line would run (parsed as the console parses it; 0 for lines that run none).
double secondsOf(const std::string& line) {
    std::istringstream in(line);
    std::string cmd, arg;
    in >> cmd >> arg;
    double n = 0;
    auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
    if (ec != std::errc() || !(n > 0)) return 0;
    if (cmd == "wait") return n;
    if (cmd == "frames") return n / 60;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sky-fuzz-console-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    sky::GameOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    options.seed = 1;
    {
        sky::Game game(options);
        std::string error;
        if (!game.boot(error)) __builtin_trap(); // the real scenes always boot
        game.engine().log().setEcho(false);
        sky::Console console(game, {[&game](double s) { game.frame(s); }, nullptr, nullptr});
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        int lines = 0;
        double left = kMaxSeconds;
        for (std::string line; std::getline(in, line) && lines < kMaxLines && !console.quitRequested();
             ++lines) {
            double seconds = secondsOf(line);
            if (seconds > left) continue;
            left -= seconds;
            console.execute(line);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
