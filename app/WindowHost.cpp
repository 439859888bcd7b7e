#include "app/WindowHost.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>
#include <unordered_map>

#include "app/Console.h"
#include "app/FrameStats.h"
#include "app/Game.h"
#include "app/KeyboardDrive.h"
#include "app/audio/AudioDevice.h"
#include "engine/core/UserFolders.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DriveControls.h"

namespace sky {

namespace {

// Sends the game's sounds to the audio device.
class DeviceSound : public SoundPlayer {
  public:
    explicit DeviceSound(AudioDevice& device) : device_(device) {}
    void play(Sound s, float volume01) override { device_.play(s, volume01); }
    void setEngine(bool on, float speed01, float throttle01) override {
        device_.setEngine(on, speed01, throttle01);
    }

  private:
    AudioDevice& device_;
};

// Whether any sound output can exist here: a sound card, or a sound server's socket. Without either,
// opening the device would only fill standard error with the audio library's complaints.
bool soundOutputLikely() {
#ifdef __EMSCRIPTEN__
    return true; // a page always has the browser's audio; it starts at the player's first touch
#else
    namespace fs = std::filesystem;
    std::error_code ec;
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
    if (fs::exists("/dev/snd", ec)) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    for (const char* socket : {"pulse/native", "pipewire-0"})
        if (fs::exists(fs::path(runtime) / socket, ec)) return true;
    return false;
#endif
}

#ifndef __EMSCRIPTEN__
// Where F12 puts screenshots: the desktop's pictures folder.
std::filesystem::path picturesFolder() {
    namespace fs = std::filesystem;
    std::string home = homeFolder();
    fs::path base = home.empty() ? fs::temp_directory_path() : fs::path(home);
    fs::path dirs = userFolder("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs";
    std::ifstream in(dirs);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("XDG_PICTURES_DIR=\"")) continue;
        std::string v = line.substr(18, line.size() - 19);
        if (v.starts_with("$HOME")) v = base.string() + v.substr(5);
        if (!v.empty() && v[0] == '/') return v;
    }
    return base / "Pictures";
}
#endif

constexpr const char* kNoDisplay = "no display to open a window on; run with --headless for no window, or "
                                   "name a video driver in SDL_VIDEODRIVER";

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL's fallback drivers draw nowhere a player could see.
bool showsOutput(const char* driver) {
    return driver && std::string_view(driver) != "offscreen" && std::string_view(driver) != "dummy";
}

class WindowApp {
  public:
    explicit WindowApp(Game& game) : game_(game), sound_(audio_) {}
    ~WindowApp() { close(); }

    int run();
#ifdef __EMSCRIPTEN__
    // The page's own console (skyport_console below): commands run between the browser's frames.
    std::string pageCommand(const std::string& line);
#endif

  private:
    bool open();
    void openAudio();
    void close();
    // One frame: input, `dt` seconds of game logic, drawing. False when the player closed the window.
    bool tick(double dt);
    // One turn of the interactive loop: the time since the last turn, a tick, and on the desktop the wait
    // that keeps the frame rate. False when the game is over.
    bool step();
    void handle(const SDL_Event& e);
    void pointerDown(int pointer, Vec2 p);
    void pointerUp(int pointer, Vec2 p);
    void draw();
    std::string screenshot(const std::string& path);
    void toggleFullscreen();
    void escape();
    Vec2 drawable() const;
    Vec2 toDrawable(float windowX, float windowY) const;
    int fingerPointer(SDL_FingerID id);
    int runScript(std::istream& in);
    int runInteractive();
    // What the console needs of the window; `closed` is set once a frame ends the game.
    Console::Host consoleHost(bool& closed);
#ifdef __EMSCRIPTEN__
    std::unique_ptr<Console> pageConsole_;
    bool pageClosed_ = false;
#endif

    Game& game_;
    AudioDevice audio_;
    DeviceSound sound_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    SDL_GameController* pad_ = nullptr;
    DriveControls controls_;
    KeyboardDrive keyboard_;
    KeyboardDrive::Keys keys_;
    std::unordered_map<SDL_FingerID, int> fingers_;
    std::string lastScene_;
    ControlMode lastMode_ = ControlMode::SteeringWheel;
    bool quit_ = false;
    bool focused_ = true;
    bool hornWasDown_ = false;
    FrameStats stats_;
    double firstFrameMs_ = -1;
    bool audioTried_ = false;
    std::chrono::steady_clock::time_point lastTick_{};
    std::chrono::steady_clock::time_point lastStep_{};
    std::chrono::steady_clock::time_point nextFrame_{}; // when the next frame is due under --fps
};

bool WindowApp::open() {
    // Without a display SDL falls back to a driver that shows nothing, and the game would run unseen for
    // good. Only a driver the user names (SDL_VIDEODRIVER) is trusted to be what they want. A browser
    // always has its page to draw on, and neither variable.
    const bool driverChosen = envSet("SDL_VIDEODRIVER");
#ifndef __EMSCRIPTEN__
    if (!driverChosen && !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "skyport: %s (DISPLAY and WAYLAND_DISPLAY are not set)\n", kNoDisplay);
        return false;
    }
#endif
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches are handled as touches, not also as clicks
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "skyport: %s (%s)\n", kNoDisplay, SDL_GetError());
        return false;
    }
    startupMark("video up");
    if (const char* driver = SDL_GetCurrentVideoDriver(); !driverChosen && !showsOutput(driver)) {
        std::fprintf(stderr, "skyport: %s (the video driver \"%s\" shows nothing)\n", kNoDisplay,
                     driver ? driver : "");
        return false;
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2, which is GLES 3.0; the renderer's shaders are written for both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The renderer antialiases offscreen; the window's own buffer stays single-sampled.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    const GameOptions& o = game_.options();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Skyport Shuttle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                               o.height, flags);
    if (window_) gl_ = SDL_GL_CreateContext(window_);
    if (!window_ || !gl_) {
        std::fprintf(stderr, "skyport: cannot open an OpenGL 3.3 window (%s)\n", SDL_GetError());
        return false;
    }
    startupMark("window and context");
    // Vsync paces the frames; with a frame cap we pace them ourselves.
    if (o.fpsCap > 0)
        SDL_GL_SetSwapInterval(0);
    else if (SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    std::string error;
    Renderer::Desc desc;
    const GameFiles& files = game_.files();
    if (!files.fontRegular.empty()) desc.fontRegular = files.fontRegular;
    if (!files.fontBold.empty()) desc.fontBold = files.fontBold;
    desc.glyphAtlasPrebuilt = files.glyphAtlasPrebuilt;
    // Only a window draws glyphs, so only a window makes the cache's folder.
    if (!files.glyphCache.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(files.glyphCache).parent_path(), ec);
        if (!ec) desc.glyphCache = files.glyphCache;
    }
    desc.msaaSamples = game_.options().msaa;
    char q = game_.options().quality;
    desc.quality = q == 'l'   ? Renderer::Quality::Low
                   : q == 'h' ? Renderer::Quality::High
                              : Renderer::Quality::Auto;
    desc.windowSized = true;
    renderer_ = Renderer::create(desc, error);
    if (!renderer_) {
        std::fprintf(stderr, "skyport: %s\n", error.c_str());
        return false;
    }
    startupMark("renderer");
    // Sounds played before the device opens after the first frame are dropped, as while it is closed.
    game_.setSoundPlayer(&sound_);
    return true;
}

void WindowApp::openAudio() {
    if (!soundOutputLikely())
        game_.engine().log().line("audio off: no sound card or sound server here");
    else if (!audio_.open())
        game_.engine().log().line(audio_.message());
    startupMark("audio");
}

void WindowApp::close() {
    game_.setSoundPlayer(nullptr);
    audio_.close();
    renderer_.reset();
    if (pad_) SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    if (gl_) SDL_GL_DeleteContext(gl_);
    gl_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
}

Vec2 WindowApp::drawable() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return Vec2(std::max(w, 1), std::max(h, 1));
}

Vec2 WindowApp::toDrawable(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    Vec2 d = drawable();
    return Vec2(x * d.x / float(std::max(ww, 1)), y * d.y / float(std::max(wh, 1)));
}

int WindowApp::fingerPointer(SDL_FingerID id) {
    auto it = fingers_.find(id);
    if (it != fingers_.end()) return it->second;
    int p = 1;
    for (bool used = true; used; ++p) {
        used = false;
        for (auto& [f, q] : fingers_)
            used |= q == p;
        if (!used) break;
    }
    fingers_[id] = p;
    return p;
}

void WindowApp::pointerDown(int pointer, Vec2 p) {
    World& w = game_.engine().world();
    // Buttons first; a press anywhere else may be a driving control.
    if (game_.layout().hitTest(w, p))
        game_.pointers().down(w, game_.layout(), pointer, p);
    else
        controls_.down(w, game_.layout(), pointer, p);
}

void WindowApp::pointerUp(int pointer, Vec2 p) {
    controls_.up(pointer);
    game_.pointerUp(pointer, p);
}

// Escape works the pause button (or, while paused, the resume button) of the scene, if it has one.
void WindowApp::escape() {
    game_.pressButtonFor({"Pause", "Resume"});
}

void WindowApp::toggleFullscreen() {
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowApp::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        // Another window in front, a minimised window or a hidden browser tab.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            focused_ = false;
            game_.pressButtonFor({"Pause"}); // a game left in the background waits for the player
            keys_ = {};
            controls_.releaseAll();
            game_.pointers().cancelAll(game_.engine().world());
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            focused_ = true;
        }
#ifdef __EMSCRIPTEN__
        // A phone turned upright: the page covers the game with a notice to turn it back, and the
        // level waits meanwhile instead of running its countdown unseen.
        if (e.window.event == SDL_WINDOWEVENT_RESIZED && e.window.data2 > e.window.data1)
            game_.pressButtonFor({"Pause"});
#endif
        // Out of sight is out of hearing: the music and the engine wait with the game.
        if (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
            audio_.setPaused(true);
        else if (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
            audio_.setPaused(false);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID) game_.settings().lastInput = InputKind::Keys;
        if (e.button.button == SDL_BUTTON_LEFT)
            pointerDown(0, toDrawable(float(e.button.x), float(e.button.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
            pointerUp(0, toDrawable(float(e.button.x), float(e.button.y)));
        break;
    case SDL_MOUSEMOTION:
        controls_.move(0, toDrawable(float(e.motion.x), float(e.motion.y)));
        break;
    case SDL_FINGERDOWN: {
        game_.settings().lastInput = InputKind::Touch;
        Vec2 d = drawable();
        pointerDown(fingerPointer(e.tfinger.fingerId), Vec2(e.tfinger.x * d.x, e.tfinger.y * d.y));
        break;
    }
    case SDL_FINGERMOTION: {
        Vec2 d = drawable();
        controls_.move(fingerPointer(e.tfinger.fingerId), Vec2(e.tfinger.x * d.x, e.tfinger.y * d.y));
        break;
    }
    case SDL_FINGERUP: {
        Vec2 d = drawable();
        pointerUp(fingerPointer(e.tfinger.fingerId), Vec2(e.tfinger.x * d.x, e.tfinger.y * d.y));
        fingers_.erase(e.tfinger.fingerId);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (!pad_) pad_ = SDL_GameControllerOpen(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == e.cdevice.which) {
            SDL_GameControllerClose(pad_);
            pad_ = nullptr;
            keyboard_.setPad(0, 0, 0);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        game_.settings().lastInput = InputKind::Pad;
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
            escape();
        else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_Y)
            game_.pressButtonFor({"SwitchView"});
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        if (down) game_.settings().lastInput = InputKind::Keys;
        switch (e.key.keysym.sym) {
        case SDLK_LEFT:
        case SDLK_a:
            keys_.left = down;
            break;
        case SDLK_RIGHT:
        case SDLK_d:
            keys_.right = down;
            break;
        case SDLK_UP:
        case SDLK_w:
            keys_.up = down;
            break;
        case SDLK_DOWN:
        case SDLK_s:
            keys_.down = down;
            break;
        case SDLK_SPACE:
            keys_.brake = down;
            break;
        case SDLK_h:
            keys_.horn = down;
            break;
        case SDLK_c: // the view button's key
            if (down && !e.key.repeat) game_.pressButtonFor({"SwitchView"});
            break;
        case SDLK_ESCAPE:
            if (down && !e.key.repeat) escape();
            break;
        case SDLK_F11:
            if (down && !e.key.repeat) toggleFullscreen();
            break;
#ifndef __EMSCRIPTEN__ // a page has no pictures folder; the browser takes its own screenshots
        case SDLK_F12:
            if (down && !e.key.repeat) {
                char name[64];
                std::time_t t = std::time(nullptr);
                std::strftime(name, sizeof name, "skyport-%Y%m%d-%H%M%S.png", std::localtime(&t));
                std::error_code ec;
                std::filesystem::create_directories(picturesFolder(), ec);
                std::string path = (picturesFolder() / name).string();
                std::string err = screenshot(path);
                game_.engine().log().line(err.empty() ? "screenshot saved to " + path
                                                      : "screenshot failed: " + err);
            }
            break;
#endif
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

bool WindowApp::tick(double dt) {
    auto t0 = std::chrono::steady_clock::now();
    // A sound server can take a while to answer: not before the first picture.
    if (firstFrameMs_ >= 0 && !audioTried_) {
        audioTried_ = true;
        openAudio();
    }
    for (SDL_Event e; SDL_PollEvent(&e);)
        handle(e);
    if (quit_) return false;
    World& w = game_.engine().world();
    GameSettings& settings = game_.settings();
    // A new scene or a new control mode (the game shows the matching controls): let go of the old ones.
    if (game_.engine().activeScene() != lastScene_ || settings.controlMode != lastMode_) {
        lastScene_ = game_.engine().activeScene();
        lastMode_ = settings.controlMode;
        controls_.releaseAll();
    }
    if (pad_) {
        auto axis = [&](SDL_GameControllerAxis a) {
            return float(SDL_GameControllerGetAxis(pad_, a)) / 32767.0f;
        };
        float steer = axis(SDL_CONTROLLER_AXIS_LEFTX), gas = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT),
              brake = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        if (std::max({std::abs(steer), gas, brake}) > 0.5f) settings.lastInput = InputKind::Pad;
        keyboard_.setPad(steer, gas, brake);
    }
    game_.layoutUi(drawable());
    DriveInput& input = game_.driveInput();
    input = {};
    controls_.update(w, game_.layout(), float(dt), input);
    keyboard_.update(keys_, float(dt), 0);
    keyboard_.mergeInto(input);
    if (input.horn && !hornWasDown_) game_.sound().play(Sound::Horn);
    hornWasDown_ = input.horn;

    uint64_t loadsBefore = game_.engine().sceneLoads();
    if (firstFrameMs_ < 0) startupMark("first frame begins");
    // A requested scene comes in two frames: in this one the old scene goes and the new one's files are
    // read, in the next it is built.
    bool preparing = firstFrameMs_ >= 0 && game_.engine().prepareSceneLoad();
    if (!preparing) game_.frame(dt);
    if (firstFrameMs_ < 0) startupMark("first frame's logic");
    if (!game_.engine().fatalError().empty()) {
        std::fprintf(stderr, "%s\n", game_.engine().fatalError().c_str());
        return false;
    }
    audio_.setMasterVolume(settings.audioVolume);
    // A frame that loaded a scene has spent its time building it: the last picture stays up and the new
    // scene is first drawn on the next frame, so no frame takes both the load and a draw.
    bool loaded = preparing || (game_.engine().sceneLoads() != loadsBefore && firstFrameMs_ >= 0);
    if (!loaded) draw();
    auto t1 = std::chrono::steady_clock::now();
    if (firstFrameMs_ < 0) startupMark("first frame drawn");
    if (!loaded) SDL_GL_SwapWindow(window_);
    using Ms = std::chrono::duration<double, std::milli>;
    if (firstFrameMs_ < 0) {
        firstFrameMs_ = Ms(std::chrono::steady_clock::now() - processStart()).count();
        startupMark("first frame swapped");
    }
    auto t2 = std::chrono::steady_clock::now();
    stats_.record(Ms(t1 - t0).count(), lastTick_.time_since_epoch().count() ? Ms(t0 - lastTick_).count() : 0,
                  Ms(t2 - t0).count());
    lastTick_ = t0;
    return true;
}

void WindowApp::draw() {
    game_.layoutUi(drawable());
    renderer_->render(game_.engine().world(), game_.layout(), drawable());
}

std::string WindowApp::screenshot(const std::string& path) {
    Vec2 size = drawable();
    draw();
    std::vector<uint8_t> pixels = renderer_->readPixels(size);
    std::string err;
    if (!writePng(path, pixels, int(size.x), int(size.y), err)) return err;
    return "";
}

Console::Host WindowApp::consoleHost(bool& closed) {
    return {[this, &closed](double s) {
                if (!closed && !tick(s)) closed = true;
            },
            [this](const std::string& path) { return screenshot(path); },
            [this] {
                char extra[128];
                std::snprintf(extra, sizeof extra, "draw_calls=%d first_frame_ms=%.1f quality=%s",
                              renderer_->stats().drawCalls, firstFrameMs_,
                              renderer_->quality() == Renderer::Quality::Low ? "low" : "high");
                std::string line = stats_.line(extra);
                stats_.clear();
                return line;
            }};
}

int WindowApp::runScript(std::istream& in) {
    bool closed = false;
    Console console(game_, consoleHost(closed));
    for (std::string line; !closed && !console.quitRequested() && std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::cout << console.execute(line) << '\n' << std::flush;
    }
    if (console.exitCode() != 0) return console.exitCode();
    return game_.engine().fatalError().empty() ? 0 : 1;
}

bool WindowApp::step() {
    using Clock = std::chrono::steady_clock;
    auto now = Clock::now();
    // A stall (a dragged window, a breakpoint) counts as a quarter second at most.
    double dt = std::min(0.25, std::chrono::duration<double>(now - lastStep_).count());
    lastStep_ = now;
    if (!tick(dt)) return false;
#ifndef __EMSCRIPTEN__
    // The browser calls each frame when it is due, and slows a page in the background itself.
    if (!focused_) SDL_Delay(50); // in the background: keep ticking slowly, spend no battery
    if (const int cap = game_.options().fpsCap; cap > 0) {
        nextFrame_ += std::chrono::nanoseconds(1'000'000'000LL / cap);
        auto wait = nextFrame_ - Clock::now();
        if (wait > std::chrono::milliseconds(0))
            SDL_Delay(Uint32(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
        else
            nextFrame_ = Clock::now(); // fell behind: start pacing afresh
    }
#endif
    return true;
}

int WindowApp::runInteractive() {
    lastStep_ = nextFrame_ = std::chrono::steady_clock::now();
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: it calls one step per frame (at --fps, or with the display's refresh when
    // 0), and this call never returns, so the app must outlive its caller's stack (see runWindow).
    emscripten_set_main_loop_arg(
        [](void* app) {
            if (!static_cast<WindowApp*>(app)->step()) emscripten_cancel_main_loop();
        },
        this, game_.options().fpsCap, 1);
#else
    while (step()) {
    }
#endif
    return game_.engine().fatalError().empty() ? 0 : 1;
}

int WindowApp::run() {
    const std::string& path = game_.options().scriptFile;
    if (path.empty()) return open() ? runInteractive() : 1;
    // Opened once and read as it comes, so a pipe or a FIFO can drive the window.
    std::ifstream script(path);
    if (!script) {
        std::fprintf(stderr, "skyport: cannot read the script %s\n", path.c_str());
        return 2;
    }
    return open() ? runScript(script) : 1;
}

} // namespace

#ifdef __EMSCRIPTEN__
namespace {
WindowApp* pageApp = nullptr;
} // namespace

std::string WindowApp::pageCommand(const std::string& line) {
    if (!pageConsole_) pageConsole_ = std::make_unique<Console>(game_, consoleHost(pageClosed_));
    return pageConsole_->execute(line);
}
#endif

int runWindow(Game& game) {
#ifdef __EMSCRIPTEN__
    // The browser's main loop runs after this call's stack is gone; the page's life is the app's.
    pageApp = new WindowApp(game);
    return pageApp->run();
#else
    WindowApp app(game);
    return app.run();
#endif
}

} // namespace sky

#ifdef __EMSCRIPTEN__
// One console line from the page's script (`skyport(line)` in web/shell.html), answered like the
// --script console. The answer stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skyport_console(const char* line) {
    static std::string answer;
    answer = sky::pageApp ? sky::pageApp->pageCommand(line ? line : "") : "error: the game is not running";
    return answer.c_str();
}
#endif
