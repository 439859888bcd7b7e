/*
 * Turns the program's arguments and a few environment variables into a GameOptions.
 * parseCommandLine lets fromEnvironment fill the settings first, then walks the arguments once,
 * finds each name in the kOptions table and has that row's `set` check and store the value. The
 * first bad argument ends the walk with a message. What was stored before it stays in the options,
 * so they are complete only after a true answer.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "app/ConsoleText.h"

namespace sky {

namespace {

// Takes the whole text or nothing: from_chars skips no white space and accepts no plus sign, and
// the end check refuses leftovers, so "60fps" and "+60" both fail. A number too large for a long
// long fails through `ec`. One outside lo..hi has already been written to `out`, so callers use it
// only after true.
bool toInt(const std::string& s, long long lo, long long hi, long long& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= lo && out <= hi;
}

void fromEnvironment(GameSettings& s) {
    // Settings of the advertising services and the publisher's page may come from the environment.
    struct Var {
        const char* name;
        // Points into the caller's settings, so writing through it sets the field itself.
        std::string* slot;
    } vars[] = {{"SKYPORT_ADS_APP_KEY", &s.ads.appKey},
                {"SKYPORT_ADS_INTERSTITIAL_ID", &s.ads.interstitialId},
                {"SKYPORT_ADS_PLACEMENT", &s.ads.defaultPlacement},
                {"SKYPORT_PUBLISHER_PAGE", &s.publisherPage}};
    // A variable that is set but empty counts as unset and leaves the field as it was.
    for (auto& v : vars)
        if (const char* value = std::getenv(v.name); value && *value) *v.slot = value;
}

} // namespace

// Written by hand beside kOptions, with nothing to tie the two together: an option added to the
// table needs its line here too.
std::string usageText() {
    return "usage: skyport [options]\n"
           "  --headless            run without a window, reading console commands from standard input\n"
           "  --script FILE         run with a window, reading console commands from FILE\n"
           "  --seed N              seed the random numbers so a run repeats\n"
           "  --data-dir DIR        keep the progress store in DIR\n"
           "  --scenes DIR          read scene files from DIR\n"
           "  --window WxH          window size (default 1280x720)\n"
           "  --fullscreen          start in fullscreen (F11 toggles)\n"
           "  --fps N               cap the frame rate (30 saves a phone's battery)\n"
           "  --quality low|high    the look against the cost of a frame (default: low on a software\n"
           "                        renderer, high on a graphics card)\n"
           "  --msaa N              antialiasing samples at high quality: 0, 2, 4 (default) or 8\n"
           "  --ads-app-key K, --ads-interstitial-id I, --ads-placement P, --publisher-page URL\n"
           "                        settings of the advertising services and the publisher's page\n"
           "  --help                show this\n"
           "Every option with a value also takes the form --option=VALUE.\n";
}

namespace {

// One option of the command line. A value option takes "--name VALUE" or "--name=VALUE", never an empty
// value; `set` checks and stores it, or answers what it needs ("needs a whole number"). The value of a
// secret option is never shown in an error.
struct Option {
    // As typed, dashes included; findOption compares the whole of it.
    const char* name;
    bool takesValue;
    bool secret;
    // A plain function pointer, so the lambdas in the table capture nothing and reach the options
    // through `o`. An empty answer means the value was stored.
    std::string (*set)(GameOptions& o, const std::string& value);
};

// The setters assign and never add up, so an option given twice keeps its last value. Flags are
// handed an empty value, which they ignore.
const Option kOptions[] = {
    {"--headless", false, false,
     [](GameOptions& o, const std::string&) {
         o.headless = true;
         return std::string();
     }},
    {"--fullscreen", false, false,
     [](GameOptions& o, const std::string&) {
         o.fullscreen = true;
         return std::string();
     }},
    {"--help", false, false,
     [](GameOptions& o, const std::string&) {
         o.help = true;
         return std::string();
     }},
    {"-h", false, false,
     [](GameOptions& o, const std::string&) {
         o.help = true;
         return std::string();
     }},
    {"--script", true, false,
     [](GameOptions& o, const std::string& v) {
         o.scriptFile = v;
         return std::string();
     }},
    {"--data-dir", true, false,
     [](GameOptions& o, const std::string& v) {
         o.dataDir = v;
         return std::string();
     }},
    {"--scenes", true, false,
     [](GameOptions& o, const std::string& v) {
         o.scenesDir = v;
         return std::string();
     }},
    {"--seed", true, false,
     [](GameOptions& o, const std::string& v) -> std::string {
         unsigned long long seed = 0;
         // Parsed as unsigned to allow the full 64 bits; a minus sign is refused for such a type.
         // Zero is a seed like any other, as the optional tells it from no seed at all.
         auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
         if (ec != std::errc() || end != v.data() + v.size()) return "needs a whole number";
         o.seed = seed;
         return "";
     }},
    {"--fps", true, false,
     [](GameOptions& o, const std::string& v) -> std::string {
         long long n = 0;
         // Zero is refused, as in fpsCap it stands for following the display; leaving the option
         // out gives that.
         if (!toInt(v, 1, 1000, n)) return "needs a number from 1 to 1000";
         o.fpsCap = int(n);
         return "";
     }},
    {"--msaa", true, false,
     [](GameOptions& o, const std::string& v) -> std::string {
         long long n = 0;
         // n & (n - 1) clears the lowest set bit, so it is zero just for 0 and the powers of two:
         // 6 & 5 leaves 4 and is refused, 8 & 7 leaves 0 and passes. One is a power of two as
         // well, hence its own test.
         if (!toInt(v, 0, 8, n) || (n & (n - 1)) != 0 || n == 1) return "needs 0, 2, 4 or 8";
         o.msaa = int(n);
         return "";
     }},
    {"--quality", true, false,
     [](GameOptions& o, const std::string& v) -> std::string {
         if (v != "low" && v != "high") return "needs low or high";
         // The first letter is the code GameOptions::quality uses, 'l' or 'h'. Its default 'a'
         // cannot be asked for by name.
         o.quality = v[0];
         return "";
     }},
    {"--window", true, false,
     [](GameOptions& o, const std::string& v) -> std::string {
         // Splits at the first small x: "1280x720" gives "1280" and "720". A second x lands in the
         // height, where toInt refuses it. Both sides are checked before either is stored, so a
         // bad height leaves the old width.
         auto x = v.find('x');
         long long w = 0, h = 0;
         if (x == std::string::npos || !toInt(v.substr(0, x), 160, 16384, w) ||
             !toInt(v.substr(x + 1), 120, 16384, h))
             return "needs a size like 1280x720";
         o.width = int(w);
         o.height = int(h);
         return "";
     }},
    {"--ads-app-key", true, true,
     [](GameOptions& o, const std::string& v) {
         o.settings.ads.appKey = v;
         return std::string();
     }},
    {"--ads-interstitial-id", true, true,
     [](GameOptions& o, const std::string& v) {
         o.settings.ads.interstitialId = v;
         return std::string();
     }},
    {"--ads-placement", true, false,
     [](GameOptions& o, const std::string& v) {
         o.settings.ads.defaultPlacement = v;
         return std::string();
     }},
    {"--publisher-page", true, false,
     [](GameOptions& o, const std::string& v) {
         o.settings.publisherPage = v;
         return std::string();
     }},
};

// Exact match only, with case and without abbreviations. The pointer is into the static table and
// stays good; null means no such option.
const Option* findOption(std::string_view name) {
    for (const Option& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

} // namespace

// `args` starts with the first real argument, not the program's name, as the walk begins at index
// 0. The environment is read before it, which is what lets the command line override it.
bool parseCommandLine(const std::vector<std::string>& args, GameOptions& o, std::string& error) {
    fromEnvironment(o.settings);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // "--name=value": only the name is ever shown in an error, as the value may be a secret.
        size_t eq = a.starts_with("--") ? a.find('=') : std::string::npos;
        // With no equals sign `eq` is npos, and substr then takes the whole argument.
        std::string name = a.substr(0, eq);
        const Option* opt = findOption(name);
        if (!opt) {
            error = "skyport: unknown option " + quoteInput(name) + " (see --help)";
            return false;
        }
        if (!opt->takesValue) {
            if (eq != std::string::npos) {
                error = "skyport: " + name + " takes no value (see --help)";
                return false;
            }
            opt->set(o, "");
            continue;
        }
        std::string value;
        // Only the first equals sign splits, so a value may hold more of them. In the other form
        // the next argument is taken as the value whatever it looks like, and ++i keeps the loop
        // from reading it again as an option.
        if (eq != std::string::npos)
            value = a.substr(eq + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else {
            error = "skyport: " + name + " needs a value (see --help)";
            return false;
        }
        if (value.empty()) {
            error = "skyport: " + name + " needs a value, not an empty one (see --help)";
            return false;
        }
        if (std::string needs = opt->set(o, value); !needs.empty()) {
            error = "skyport: " + name + " " + needs + (opt->secret ? "" : ", not " + quoteInput(value));
            return false;
        }
    }
    // Checked after the walk, so the order of the two options makes no difference.
    if (o.headless && !o.scriptFile.empty()) {
        error = "skyport: --headless reads standard input; --script needs a window. Use one of them.";
        return false;
    }
    return true;
}

} // namespace sky
