/*
 * Runs the text commands that drive a booted game, one line in and one answer out. execute()
 * splits the line into words, finds the command in the table, checks the number of arguments and
 * calls its handler, which works on the game, its world or its progress store. Time moves only
 * through `wait` and `frames`, which both go through runFrames() and the host's frame function.
 * Failures come back as answers beginning with "error: ". A fatal engine error or `quit` sets the
 * flag that ends the run.
 */
#include "app/Console.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "app/Autopilot.h"
#include "app/ConsoleText.h"
#include "app/Game.h"
#include "app/NumberText.h"
#include "app/ObjectLookup.h"
#include "engine/core/Controls.h"

namespace sky {

namespace {

// Runs of white space count as one break, so a blank line gives an empty list, which execute()
// checks before it reads the first word.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// True only when the whole text is one number that fits: "12abc", "+5" and a number beyond 64 bits
// all fail. `set` relies on this to tell integers from texts.
bool toInt64(const std::string& s, long long& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

std::string three(Vec3 v) {
    char buf[96];
    // Adding 0.0 turns a negative zero into a positive one. A tiny negative such as -0.0004 still
    // rounds to "-0.000", which the loop below handles.
    std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f", double(v.x) + 0.0, double(v.y) + 0.0, double(v.z) + 0.0);
    // "-0.000" reads as a fault in a test's eyes; print zero plainly.
    std::string s = buf;
    // The match must end at a space or at the end of the text, so that it is a whole number.
    // Erasing the minus sign means the next search cannot find the same place again, so the loop
    // ends.
    for (size_t p; (p = s.find("-0.000")) != std::string::npos && (p + 6 == s.size() || s[p + 6] == ' ');)
        s.erase(p, 1);
    return s;
}

std::string usage(const Console::Command& c) {
    return std::string("error: usage: ") + c.usage;
}

// The value of `set KEY VALUE`: the rest of the line after the key, so texts with spaces are kept whole.
// Words are split on any white space, as words() does.
std::string restAfterTwoWords(const std::string& line) {
    constexpr const char* kSpace = " \t\n\v\f\r";
    size_t at = 0;
    // Each turn skips the space before a word and then the word itself. For "set name  Bus  One "
    // `at` ends on the space after "name", the value starts at "Bus", and the result is "Bus
    // One": the inner spaces stay, the outer ones go.
    for (int word = 0; word < 2 && at != std::string::npos; ++word) {
        at = line.find_first_not_of(kSpace, at);
        if (at != std::string::npos) at = line.find_first_of(kSpace, at);
    }
    size_t start = at == std::string::npos ? std::string::npos : line.find_first_not_of(kSpace, at);
    if (start == std::string::npos) return {};
    size_t end = line.find_last_not_of(kSpace);
    return line.substr(start, end - start + 1);
}

// The active object a command names (a unique name or a path), or the answer saying why there is none.
ObjectId activeObject(World& world, const std::string& nameOrPath, std::string& error) {
    // The prefix is added here so that handlers can return `err` as their whole answer. A null id
    // is the sign of failure; `error` has meaning only then.
    ObjectId id = lookupActiveObject(world, nameOrPath, error);
    if (!id) error = "error: " + error;
    return id;
}

// A fixed step, whatever the real time a frame takes, so the same commands advance the game by the
// same amount.
constexpr double kConsoleFrame = 1.0 / 60.0;
constexpr long long kMaxFrames = 60LL * 60 * 60 * 24; // a day of frames in one command is plenty

} // namespace

// Zero frames answers "ok" without running one. The limit is checked before the first frame, so a
// refused count leaves the game where it was.
std::string Console::runFrames(long long frames) {
    if (frames > kMaxFrames) return "error: at most a day of frames at once";
    for (long long i = 0; i < frames; ++i) {
        host_.frame(kConsoleFrame);
        // Asked after each frame, so the run stops at the frame that failed and the rest are not
        // played. The exit code becomes 1 and the console is told to quit.
        if (!game_.engine().fatalError().empty()) {
            exitCode_ = 1;
            quit_ = true;
            return "error: " + game_.engine().fatalError();
        }
    }
    return "ok";
}

// The table is built on the first call and lives until the program ends, so spans and pointers
// into it stay good. Each row gives the name, the usage text, the least and most arguments, and
// the handler.
std::span<const Console::Command> Console::commands() {
    using C = Console;
    // The handlers live here so they may use the console's private state.
    static const Command table[] = {
        {"wait", "wait SECONDS", 1, 1,
         [](C& c, const Call& a) {
             double s;
             if (!parseNumber(a.arg(0), s) || s < 0) return usage(a.command);
             // Rounds to the nearest whole frame: 0.5 seconds is 30 frames, 0.008 is 0.48 and so
             // none.
             double frames = std::round(s * 60.0);
             // Compared while still a double, since converting one too large for a long long is
             // undefined. One past the limit stands in for all such values and lets runFrames()
             // give the refusal.
             return c.runFrames(frames > double(kMaxFrames) ? kMaxFrames + 1 : (long long)frames);
         }},
        {"frames", "frames N", 1, 1,
         [](C& c, const Call& a) {
             long long n;
             if (!toInt64(a.arg(0), n) || n < 0) return usage(a.command);
             return c.runFrames(n);
         }},
        {"scene", "scene", 0, 0, [](C& c, const Call&) { return c.game_.engine().activeScene(); }},
        {"load", "load NAME", 1, 1,
         [](C& c, const Call& a) -> std::string {
             Engine& engine = c.game_.engine();
             // Checked first so that a misspelt name is answered at once. The "ok" below says the
             // scene was requested; `scene` tells which one is active.
             if (!engine.sceneExists(a.arg(0))) return "error: no scene named " + quoteInput(a.arg(0));
             engine.requestScene(a.arg(0));
             return "ok";
         }},
        {"press", "press NAME", 1, 1,
         [](C& c, const Call& a) {
             std::string err = c.game_.press(a.arg(0));
             return err.empty() ? "ok" : "error: " + err;
         }},
        {"active", "active NAME", 1, 1,
         [](C& c, const Call& a) -> std::string {
             World& world = c.game_.engine().world();
             // A name no active object has is simply not active; a path must lead to an object.
             if (!isObjectPath(a.arg(0)) && world.countNamed(a.arg(0)) == 0) return "no";
             std::string err;
             // Uses lookupObject, not the active-only lookup of the other commands: an object that
             // is switched off must give "no" here, not an error.
             ObjectId id = lookupObject(world, a.arg(0), err);
             if (!id) return "error: " + err;
             return world.activeInHierarchy(id) ? "yes" : "no";
         }},
        {"text", "text NAME", 1, 1,
         [](C& c, const Call& a) {
             World& world = c.game_.engine().world();
             std::string err;
             ObjectId id = activeObject(world, a.arg(0), err);
             if (!id) return err;
             auto* t = world.at(id).get<UiText>();
             // Control characters are escaped so that a text with line breaks still makes a
             // one-line answer.
             return t ? escapeControls(t->text) : "error: " + quoteInput(a.arg(0)) + " has no text";
         }},
        {"value", "value NAME", 1, 1,
         [](C& c, const Call& a) {
             World& world = c.game_.engine().world();
             std::string err;
             ObjectId id = activeObject(world, a.arg(0), err);
             if (!id) return err;
             auto* s = world.at(id).get<UiSlider>();
             if (!s) return "error: " + quoteInput(a.arg(0)) + " has no slider";
             char buf[32];
             std::snprintf(buf, sizeof buf, "%.3f", double(s->value));
             return std::string(buf);
         }},
        {"pos", "pos NAME", 1, 1,
         [](C& c, const Call& a) {
             World& world = c.game_.engine().world();
             std::string err;
             ObjectId id = activeObject(world, a.arg(0), err);
             return id ? three(world.worldPosition(id)) : err;
         }},
        {"lpos", "lpos NAME", 1, 1,
         [](C& c, const Call& a) {
             World& world = c.game_.engine().world();
             std::string err;
             ObjectId id = activeObject(world, a.arg(0), err);
             return id ? three(world.at(id).localPosition()) : err;
         }},
        {"rot", "rot NAME", 1, 1,
         [](C& c, const Call& a) {
             World& world = c.game_.engine().world();
             std::string err;
             ObjectId id = activeObject(world, a.arg(0), err);
             // Printed as yaw, pitch, roll; the first number is the one `place` takes as YAW.
             return id ? three(yawPitchRollFromQuat(world.worldRotation(id))) : err;
         }},
        {"place", "place NAME X Y Z YAW", 5, 5,
         [](C& c, const Call& a) -> std::string {
             World& world = c.game_.engine().world();
             std::string err;
             ObjectId id = activeObject(world, a.arg(0), err);
             if (!id) return err;
             // X, Y, Z and yaw. All four are checked before the teleport, so a bad one moves
             // nothing. Pitch and roll are set to zero, which leaves the object level.
             double v[4];
             for (int i = 0; i < 4; ++i)
                 if (!parseNumber(a.arg(size_t(i) + 1), v[i]) || std::abs(v[i]) > 1e6)
                     return usage(a.command);
             // A jump: physics puts the body there at rest.
             world.teleport(id, Vec3(float(v[0]), float(v[1]), float(v[2])),
                            quatFromYawPitchRoll(Vec3(float(v[3]), 0, 0)));
             return "ok";
         }},
        {"drive", "drive THROTTLE STEER BRAKE | drive off", 1, 3,
         [](C& c, const Call& a) -> std::string {
             // `words` counts the command itself, so "drive off" is two words and the full form
             // four. The table's 1 to 3 arguments also let through two, or a single one other than
             // "off"; the size test below answers those with the usage.
             if (a.words.size() == 2 && a.arg(0) == "off") {
                 c.game_.setDriveOverride(std::nullopt);
                 return "ok";
             }
             double t, s, b;
             if (a.words.size() != 4 || !parseNumber(a.arg(0), t) || !parseNumber(a.arg(1), s) ||
                 !parseNumber(a.arg(2), b) || std::abs(t) > 1 || std::abs(s) > 1 || b < 0 || b > 1)
                 return usage(a.command);
             DriveInput in;
             in.throttle = float(t);
             in.steer = float(s);
             in.brake = float(b);
             c.game_.setDriveOverride(in);
             return "ok";
         }},
        {"autopilot", "autopilot on|off", 1, 1,
         [](C& c, const Call& a) -> std::string {
             if (a.arg(0) != "on" && a.arg(0) != "off") return usage(a.command);
             // Turning a running autopilot off also clears the drive override. If it is off
             // already, setOn() returns early and an input set with `drive` stays.
             c.game_.autopilot().setOn(a.arg(0) == "on");
             return "ok";
         }},
        {"speed", "speed NAME", 1, 1,
         [](C& c, const Call& a) -> std::string {
             Engine& engine = c.game_.engine();
             std::string err;
             ObjectId id = activeObject(engine.world(), a.arg(0), err);
             if (!id) return err;
             BodyControl* physics = engine.service<BodyControl>();
             if (!physics || !physics->hasBody(id))
                 return "error: " + quoteInput(a.arg(0)) + " has no rigid body";
             char buf[32];
             // The length of the velocity, times 3.6 to turn metres per second into km/h: 10 m/s
             // prints "36.0". It has no sign, so a bus in reverse reads positive too.
             std::snprintf(buf, sizeof buf, "%.1f", double(glm::length(physics->velocity(id))) * 3.6);
             return std::string(buf);
         }},
        {"get", "get KEY", 1, 1,
         [](C& c, const Call& a) -> std::string {
             ProgressStore& st = c.store();
             // Asked first so that a key never stored can be told from one that holds zero.
             if (!st.hasKey(a.arg(0))) return "(absent)";
             // A key holds either kind; an integer key reads "" as a text.
             std::string s = st.getString(a.arg(0));
             return s.empty() ? std::to_string(st.getInt(a.arg(0))) : escapeControls(s);
         }},
        {"set", "set KEY VALUE", 2, kAnyArgs,
         [](C& c, const Call& a) -> std::string {
             const std::string& key = a.arg(0);
             // Taken from the raw line, as the split words have lost their spacing. At least two
             // arguments are required, so the value is never empty.
             std::string value = restAfterTwoWords(a.line);
             // `ok` promises the value is on disk. Between frames there is time to wait for another
             // program holding the store; a frame's own writes never wait.
             ProgressStore& st = c.store();
             // Named so that it lives until the handler returns; an unnamed temporary would be
             // gone before the save below.
             WritesMayWait waiting(st, kStoreLockWait);
             long long n;
             // A value that is a whole number is stored as an integer, so "007" is saved as 7.
             // Anything else, "1.5" and "+5" included, is kept as a text.
             bool saved = toInt64(value, n) ? st.setInt(key, n) : st.setString(key, value);
             if (!saved)
                 return "error: the progress store refused to save " + quoteInput(key) +
                        " (the game holds the value until it can be saved)";
             return "ok";
         }},
        {"timescale", "timescale", 0, 0,
         [](C& c, const Call&) {
             char buf[32];
             std::snprintf(buf, sizeof buf, "%g", c.game_.engine().clock().timeScale);
             return std::string(buf);
         }},
        {"log", "log", 0, 0,
         [](C& c, const Call&) {
             // One log entry to a line, then a lone "." to mark the end, as the number of lines is
             // not known beforehand. An empty log answers just ".".
             std::string out;
             for (auto& l : c.game_.engine().log().drain())
                 out += escapeControls(l) + "\n"; // a line break inside a line must not end it
             return out + ".";
         }},
        {"shot", "shot FILE.png", 1, 1,
         [](C& c, const Call& a) -> std::string {
             // The host fills this in only where there is a window, so it is tested before the
             // call; `stats` does the same.
             if (!c.host_.screenshot) return "error: no window to take a screenshot of (run with --script)";
             std::string err = c.host_.screenshot(a.arg(0));
             return err.empty() ? "ok" : "error: " + escapeControls(err);
         }},
        {"stats", "stats", 0, 0,
         [](C& c, const Call&) -> std::string {
             return c.host_.stats ? c.host_.stats() : "error: no frame timings here";
         }},
        // `quit` ignores anything after it, as it always has: nothing should keep a run from ending.
        {"quit", "quit", 0, kAnyArgs,
         [](C& c, const Call&) -> std::string {
             // Leaves exitCode_ alone, so a 1 set by a fatal error is kept.
             c.quit_ = true;
             return "ok";
         }},
    };
    return table;
}

const Console::Command* Console::find(const std::string& name) {
    for (const Command& c : commands())
        if (name == c.name) return &c;
    return nullptr;
}

ProgressStore& Console::store() {
    // The store the scripts see, so the console reads and writes through whatever the game provides.
    ProgressStore* st = game_.engine().service<ProgressStore>();
    // A missing store is a mistake in setting up the game, not in what was typed, so it is
    // asserted and not answered as an error.
    assert(st && "the console runs only on a booted game, which provides its progress store");
    return *st;
}

std::string Console::execute(const std::string& line) {
    auto w = words(line);
    if (w.empty()) return "error: empty command";
    const Command* c = find(w[0]);
    if (!c) return "error: unknown command " + quoteInput(w[0]);
    int args = int(w.size()) - 1;
    // Handlers count on this check: they read arguments up to their minimum without testing that
    // they exist. A command with a looser count, such as `drive`, must check the rest itself.
    if (args < c->minArgs || args > c->maxArgs) return usage(*c);
    return c->run(*this, Call{*c, w, line});
}

} // namespace sky
