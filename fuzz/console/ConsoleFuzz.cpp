// Feeds lines to the automation console of a headless game, one fresh game (and progress store in a fresh
// folder) each run. Lines that would run more than a few seconds of frames are skipped so one input stays
// quick; everything else goes through as typed.
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "app/Console.h"
#include "app/Game.h"

namespace {

constexpr double kMaxSeconds = 3;
constexpr int kMaxLines = 64;

// True when the line asks for more frames than one input may run (parsed as the console parses it).
bool tooLong(const std::string& line) {
    std::istringstream in(line);
    std::string cmd, arg;
    in >> cmd >> arg;
    double n = 0;
    auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
    if (ec != std::errc()) return false;
    if (cmd == "wait") return n > kMaxSeconds;
    if (cmd == "frames") return n > kMaxSeconds * 60;
    return false;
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
        for (std::string line; std::getline(in, line) && lines < kMaxLines && !console.quitRequested();
             ++lines) {
            if (tooLong(line)) continue;
            console.execute(line);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
