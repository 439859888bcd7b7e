#include "app/Console.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "app/Game.h"

namespace sky {

namespace {

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool toDouble(const std::string& s, double& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

bool toInt64(const std::string& s, long long& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

std::string three(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f", double(v.x) + 0.0, double(v.y) + 0.0, double(v.z) + 0.0);
    // "-0.000" reads as a fault in a test's eyes; print zero plainly.
    std::string s = buf;
    for (size_t p; (p = s.find("-0.000")) != std::string::npos && (p + 6 == s.size() || s[p + 6] == ' ');)
        s.erase(p, 1);
    return s;
}

constexpr double kConsoleFrame = 1.0 / 60.0;
constexpr long long kMaxFrames = 60LL * 60 * 60 * 24; // a day of frames in one command is plenty

} // namespace

std::string Console::runFrames(long long frames) {
    for (long long i = 0; i < frames; ++i) {
        host_.frame(kConsoleFrame);
        if (!game_.engine().fatalError().empty()) {
            exitCode_ = 1;
            quit_ = true;
            return "error: " + game_.engine().fatalError();
        }
    }
    return "ok";
}

std::string Console::execute(const std::string& line) {
    auto w = words(line);
    if (w.empty()) return "error: empty command";
    const std::string& cmd = w[0];
    Engine& engine = game_.engine();
    World& world = engine.world();
    auto need = [&](size_t n) { return w.size() == n + 1; };
    auto activeObject = [&](const std::string& name, ObjectId& out) {
        out = world.find(name);
        return bool(out);
    };
    auto usage = [&](const char* u) { return std::string("error: usage: ") + u; };

    if (cmd == "wait") {
        double s;
        if (!need(1) || !toDouble(w[1], s) || s < 0) return usage("wait SECONDS");
        long long frames = std::llround(s * 60.0);
        if (frames > kMaxFrames) return "error: at most a day of frames at once";
        return runFrames(frames);
    }
    if (cmd == "frames") {
        long long n;
        if (!need(1) || !toInt64(w[1], n) || n < 0) return usage("frames N");
        if (n > kMaxFrames) return "error: at most a day of frames at once";
        return runFrames(n);
    }
    if (cmd == "scene") return need(0) ? engine.activeScene() : usage("scene");
    if (cmd == "load") {
        if (!need(1)) return usage("load NAME");
        if (!engine.sceneExists(w[1])) return "error: no scene named \"" + w[1] + "\"";
        engine.requestScene(w[1]);
        return "ok";
    }
    if (cmd == "press") {
        if (!need(1)) return usage("press NAME");
        std::string err = game_.press(w[1]);
        return err.empty() ? "ok" : "error: " + err;
    }
    if (cmd == "active") {
        if (!need(1)) return usage("active NAME");
        ObjectId id;
        return activeObject(w[1], id) ? "yes" : "no";
    }
    if (cmd == "text" || cmd == "value") {
        if (!need(1)) return usage(cmd == "text" ? "text NAME" : "value NAME");
        ObjectId id;
        if (!activeObject(w[1], id)) return "error: no active object named \"" + w[1] + "\"";
        if (cmd == "text") {
            auto* t = world.at(id).get<UiText>();
            return t ? t->text : "error: \"" + w[1] + "\" has no text";
        }
        auto* s = world.at(id).get<UiSlider>();
        if (!s) return "error: \"" + w[1] + "\" has no slider";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", double(s->value));
        return buf;
    }
    if (cmd == "pos" || cmd == "lpos" || cmd == "rot") {
        if (!need(1)) return usage((cmd + " NAME").c_str());
        ObjectId id;
        if (!activeObject(w[1], id)) return "error: no active object named \"" + w[1] + "\"";
        if (cmd == "pos") return three(world.worldPosition(id));
        if (cmd == "lpos") return three(world.at(id).localPosition());
        return three(yawPitchRollFromQuat(world.worldRotation(id)));
    }
    if (cmd == "get") {
        if (!need(1)) return usage("get KEY");
        ProgressStore& st = game_.store();
        if (!st.hasKey(w[1])) return "(absent)";
        // A key holds either kind; an integer key reads "" as a text.
        std::string s = st.getString(w[1]);
        return s.empty() ? std::to_string(st.getInt(w[1])) : s;
    }
    if (cmd == "set") {
        if (w.size() < 3) return usage("set KEY VALUE");
        // The value is the rest of the line, so texts with spaces are kept whole.
        size_t at = 0;
        for (int word = 0; word < 2; ++word) {
            at = line.find_first_not_of(" \t", at);
            at = line.find_first_of(" \t", at);
        }
        std::string value = line.substr(line.find_first_not_of(" \t", at));
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
        long long n;
        if (toInt64(value, n)) game_.store().setInt(w[1], n);
        else game_.store().setString(w[1], value);
        return "ok";
    }
    if (cmd == "timescale") {
        if (!need(0)) return usage("timescale");
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", engine.clock().timeScale);
        return buf;
    }
    if (cmd == "log") {
        if (!need(0)) return usage("log");
        std::string out;
        for (auto& l : engine.log().drain()) out += l + "\n";
        return out + ".";
    }
    if (cmd == "shot") {
        if (!need(1)) return usage("shot FILE.png");
        if (!host_.screenshot) return "error: no window to take a screenshot of (run with --script)";
        std::string err = host_.screenshot(w[1]);
        return err.empty() ? "ok" : "error: " + err;
    }
    if (cmd == "stats") {
        if (!need(0)) return usage("stats");
        return host_.stats ? host_.stats() : "error: no frame timings here";
    }
    if (cmd == "quit") {
        quit_ = true;
        return "ok";
    }
    return "error: unknown command \"" + cmd + "\"";
}

} // namespace sky
