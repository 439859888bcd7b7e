#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>

namespace sky {

namespace {

bool toInt(const std::string& s, long long lo, long long hi, long long& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= lo && out <= hi;
}

void fromEnvironment(GameSettings& s) {
    // Settings of the advertising services and the publisher's page may come from the environment.
    struct Var {
        const char* name;
        std::string* slot;
    } vars[] = {{"SKYPORT_ADS_APP_KEY", &s.ads.appKey},
                {"SKYPORT_ADS_INTERSTITIAL_ID", &s.ads.interstitialId},
                {"SKYPORT_ADS_PLACEMENT", &s.ads.defaultPlacement},
                {"SKYPORT_PUBLISHER_PAGE", &s.publisherPage}};
    for (auto& v : vars)
        if (const char* value = std::getenv(v.name); value && *value) *v.slot = value;
}

} // namespace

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
           "  --msaa N              antialiasing samples: 0, 2, 4 (default) or 8; 0 is fastest\n"
           "  --ads-app-key K, --ads-interstitial-id I, --ads-placement P, --publisher-page URL\n"
           "                        settings of the advertising services and the publisher's page\n"
           "  --help                show this\n";
}

bool parseCommandLine(const std::vector<std::string>& args, GameOptions& o, std::string& error) {
    fromEnvironment(o.settings);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "skyport: " + a + " needs a value (see --help)";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--headless") o.headless = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--script") {
            if (!value(o.scriptFile)) return false;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--scenes") {
            if (!value(o.scenesDir)) return false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            unsigned long long seed = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            if (ec != std::errc() || end != v.data() + v.size()) {
                error = "skyport: --seed needs a whole number, not \"" + v + "\"";
                return false;
            }
            o.seed = seed;
        } else if (a == "--fps") {
            if (!value(v)) return false;
            if (!toInt(v, 1, 1000, n)) {
                error = "skyport: --fps needs a number from 1 to 1000, not \"" + v + "\"";
                return false;
            }
            o.fpsCap = int(n);
        } else if (a == "--msaa") {
            if (!value(v)) return false;
            if (!toInt(v, 0, 8, n) || (n & (n - 1)) != 0 || n == 1) {
                error = "skyport: --msaa needs 0, 2, 4 or 8, not \"" + v + "\"";
                return false;
            }
            o.msaa = int(n);
        } else if (a == "--window") {
            if (!value(v)) return false;
            auto x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !toInt(v.substr(0, x), 160, 16384, w) ||
                !toInt(v.substr(x + 1), 120, 16384, h)) {
                error = "skyport: --window needs a size like 1280x720, not \"" + v + "\"";
                return false;
            }
            o.width = int(w);
            o.height = int(h);
        } else if (a == "--ads-app-key") {
            if (!value(o.settings.ads.appKey)) return false;
        } else if (a == "--ads-interstitial-id") {
            if (!value(o.settings.ads.interstitialId)) return false;
        } else if (a == "--ads-placement") {
            if (!value(o.settings.ads.defaultPlacement)) return false;
        } else if (a == "--publisher-page") {
            if (!value(o.settings.publisherPage)) return false;
        } else {
            error = "skyport: unknown option \"" + a + "\" (see --help)";
            return false;
        }
    }
    if (o.headless && !o.scriptFile.empty()) {
        error = "skyport: --headless reads standard input; --script needs a window. Use one of them.";
        return false;
    }
    return true;
}

} // namespace sky
