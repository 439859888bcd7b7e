#include "app/Game.h"

#include "engine/ui/DriveControls.h"

#include <unistd.h>

#include <cstdio>

#include "app/Autopilot.h"
#include "app/ConsoleText.h"
#include "app/FrameStats.h"
#ifdef __EMSCRIPTEN__
#include "app/BrowserOpener.h"
#else
#include "app/DesktopOpener.h"
#endif
#include "app/GameComponents.h"
#include "app/ObjectLookup.h"
#include "engine/store/MemoryStore.h"
#include "engine/store/RetryingStore.h"
#include "engine/store/SqliteStore.h"
#ifdef __EMSCRIPTEN__
#include "app/BrowserStorage.h"
#endif
#include "engine/ui/DriveControls.h"
#include "engine/ui/LaneGraph.h"
#include "scripts/flow/GameConfigs.h"
#include "scripts/flow/Navigation.h"
#include "scripts/gameplay/GameplayScripts.h"
#include "scripts/screens/ScreenScripts.h"

namespace sky {

Game::Game(GameOptions options)
    : options_(std::move(options)), physics_(std::make_unique<PhysicsWorld>(engine_)),
      vehicles_(std::make_unique<VehicleSystem>(engine_, *physics_)),
      autopilot_(std::make_unique<Autopilot>(*this)) {
    addGameComponents(parsers_);
    registerFlowScripts(engine_.scripts());
    registerGameplayScripts(engine_.scripts());
    registerScreenScripts(engine_.scripts());
    layout_.watchMaps(engine_.world());
    layout_.showRoute(&engine_.slots().get<DrivingRoute>().ahead);
}

Game::~Game() {
    // Scripts' destroy calls still reach the services; end the scene while they exist.
    engine_.world().destroyScene();
    for (ObjectId r : std::vector<ObjectId>(engine_.world().roots()))
        engine_.world().destroy(r);
    engine_.world().flushDestroyed();
    // A last try for progress the store refused while the game ran; the game is done with frames, so
    // it may wait for another program to let go of the store.
    if (retrying_ && retrying_->hasUnsaved()) {
        WritesMayWait waiting(*retrying_, kStoreLockWait);
        if (!retrying_->retry())
            std::fprintf(stderr, "skyport: some progress could not be saved before quitting\n");
    }
}

bool Game::boot(std::string& error) {
    if (options_.seed)
        engine_.random().reseed(*options_.seed);
    else
        engine_.random().reseed(uint64_t(std::time(nullptr)) ^ (uint64_t(getpid()) << 32));

#ifdef __EMSCRIPTEN__
    // A browser's files vanish with the page; its storage keeps the progress across reloads.
    static BrowserStorage pageStorage;
    std::unique_ptr<ProgressStore> file = std::make_unique<StringStorageStore>(pageStorage);
#else
    std::string path = options_.dataDir.empty() ? defaultStorePath() : storePathInDir(options_.dataDir);
    std::string notice;
    std::unique_ptr<ProgressStore> file = SqliteStore::open(path, &notice);
    if (!notice.empty()) std::fprintf(stderr, "%s\n", notice.c_str());
#endif
    if (file) {
        // A frame never waits for the store: a write that finds another program holding the file is
        // refused at once, kept, retried now and then, and reported once.
        file->setWriteWait(std::chrono::milliseconds(0));
        auto keeping = std::make_unique<RetryingStore>(
            std::move(file), [this](std::string_view line) { engine_.log().line(line); });
        retrying_ = keeping.get();
        store_ = std::move(keeping);
    } else {
        // No store can be had at all (the line above says why): play on, keeping progress in memory.
        std::fprintf(stderr, "skyport: progress will not be kept after this run\n");
        store_ = std::make_unique<MemoryStore>();
    }
    // Headless nothing is drawn: the walkers' limbs need not swing.
    engine_.animations().setDrawn(!options_.headless);
    if (options_.headless)
        opener_ = std::make_unique<RecordingOpener>();
    else
#ifdef __EMSCRIPTEN__
        opener_ = std::make_unique<BrowserOpener>();
#else
        opener_ = std::make_unique<DesktopOpener>();
#endif

    engine_.provide<ProgressStore>(store_.get());
    engine_.provide<AdsGateway>(&ads_);
    engine_.provide<AddressOpener>(opener_.get());
    engine_.provide<GameSettings>(&options_.settings);
    engine_.provide<SoundPlayer>(sound_);
    engine_.provide<DriveInput>(&drive_);

    files_ = GameFiles::locate(options_.scenesDir);
    scenes_ = std::make_unique<SceneFiles>(files_.scenesDir, parsers_);
    engine_.setSceneLoader(scenes_.get());
    if (!engine_.loadSceneNow(options_.startScene)) {
        error = engine_.fatalError();
        if (!engine_.sceneExists(options_.startScene))
            error += " (looked for " + files_.scenesDir + "/" + options_.startScene + ".json)";
        return false;
    }
    return true;
}

void Game::frame(double realSeconds) {
    autopilot_->update();
    if (driveOverride_) drive_ = *driveOverride_;
    engine_.frame(realSeconds);
    // The on-screen controls follow the chosen mode in every host, headless too.
    if (engine_.sceneLoads() != controlsShownIn_ || options_.settings.controlMode != controlsShown_) {
        controlsShownIn_ = engine_.sceneLoads();
        controlsShown_ = options_.settings.controlMode;
        DriveControls::showMode(engine_.world(), controlsShown_);
    }
    VehicleSystem::EngineSound note = vehicles_->engineSound();
    sound_->setEngine(note.on, note.speed01, note.throttle01);
    // Progress the store refused gets another try every second of real time; a try that is refused
    // again costs no wait.
    sinceRetry_ += realSeconds;
    if (retrying_ && retrying_->hasUnsaved() && sinceRetry_ >= kStoreRetrySeconds) {
        sinceRetry_ = 0;
        retrying_->retry();
    }
    // Once a second of the wall clock, the heap gives back what a load or the driver's first compiles of
    // a scene freed. Not by the frames' time: headless, a second of play passes in a few milliseconds,
    // and asking the heap how much lies free walks all of it.
    auto now = std::chrono::steady_clock::now();
    if (now - heapCheckedAt_ >= std::chrono::duration<double>(kHeapCheckSeconds)) {
        heapCheckedAt_ = now;
        releaseFreeHeap(kHeapSlackMb);
    }
}

void Game::setDriveOverride(std::optional<DriveInput> input) {
    if (driveOverride_ && !input) drive_ = {};
    driveOverride_ = input;
}

void Game::layoutUi(Vec2 screen) {
    screen_ = screen;
    layout_.compute(engine_.world(), screen);
}

std::string Game::whyNotTappable(const UiLayout::Element& e) const {
    const World& w = engine_.world();
    auto name = [&] { return quoteInput(w.get(e.id)->name()); };
    Vec2 at = e.rect.center();
    if (at.x < 0 || at.y < 0 || at.x > screen_.x || at.y > screen_.y) return name() + " is off the screen";
    ObjectId hit = layout_.hitTest(w, at);
    if (hit == e.id) return "";
    if (!w.get(e.id)->get<UiButton>()->interactable) return name() + " is not interactable";
    return hit ? name() + " is covered by " + quoteInput(w.get(hit)->name())
               : name() + " is covered by another element";
}

std::string Game::press(const std::string& name) {
    World& w = engine_.world();
    std::string unknown;
    ObjectId id = lookupActiveObject(w, name, unknown);
    if (!id) return unknown;
    if (!w.at(id).get<UiButton>()) return quoteInput(name) + " has no button";
    layoutUi(screen_);
    const UiLayout::Element* e = layout_.find(id);
    if (!e) return quoteInput(name) + " is not on a canvas";
    if (std::string why = whyNotTappable(*e); !why.empty()) return why;
    constexpr int kConsolePointer = 1000;
    Vec2 at = e->rect.center();
    pointers_.down(w, layout_, kConsolePointer, at);
    pointerUp(kConsolePointer, at);
    return "";
}

void Game::pointerUp(int pointer, Vec2 point) {
    if (UiButton* b = pointers_.up(engine_.world(), layout_, pointer, point)) {
        sound_->play(Sound::Click);
        runButton(engine_.world(), *b);
    }
}

bool Game::pressButtonFor(std::initializer_list<std::string_view> ops) {
    World& w = engine_.world();
    layoutUi(screen_);
    for (auto& e : layout_.elements()) {
        UiButton* b = w.get(e.id) ? w.at(e.id).get<UiButton>() : nullptr;
        if (!b || !b->op || !b->interactable) continue;
        // Only a button a tap could reach: on the screen and not covered (a pause page hides the HUD).
        if (!whyNotTappable(e).empty()) continue;
        for (auto op : ops)
            if (b->op->name == op) {
                sound_->play(Sound::Click);
                runButton(w, *b);
                return true;
            }
    }
    return false;
}

void Game::setSoundPlayer(SoundPlayer* player) {
    sound_ = player ? player : &recordedSound_;
    engine_.provide<SoundPlayer>(sound_);
}

} // namespace sky
