// Feeds bytes as a scene file through the real loader, with the game's component parsers, script types
// and prefabs, into a fresh engine each run; a scene that loads then plays a few frames in a physics world
// with its buses on wheels and the throttle down, so the bodies and vehicles it describes are built and
// stepped. Any crash, leak or undefined behaviour is a finding, and so is an object that the simulation
// puts nowhere (a position that is not a number); a load error is an ordinary outcome.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/GameComponents.h"
#include "engine/data/SceneFiles.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/VehicleSystem.h"
#include "scripts/flow/Navigation.h"

namespace {

struct Setup {
    sky::ComponentParsers parsers;
    sky::SceneFiles files;
    std::string path;
    Setup()
        : files(std::string(SKYPORT_SOURCE_DIR) + "/scenes", (sky::addGameComponents(parsers), parsers)),
          path((std::filesystem::temp_directory_path() /
                ("sky-fuzz-scene-" + std::to_string(getpid()) + ".json"))
                   .string()) {}
    ~Setup() { std::filesystem::remove(path); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    std::ofstream(setup.path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    sky::Engine engine;
    engine.log().setEcho(false);
    sky::registerFlowScripts(engine.scripts());
    std::string error = setup.files.loadFile(engine, setup.path);
    // An error names the file it is about; a load that fails leaves nothing behind.
    if (!error.empty() && error.find(".json") == std::string::npos) __builtin_trap();
    if (!error.empty() && engine.world().liveCount() != 0) __builtin_trap();
    if (!error.empty()) return 0;

    sky::DriveInput input;
    input.throttle = 1;
    input.steer = 0.5f;
    engine.provide<sky::DriveInput>(&input);
    // The bodies that stand somewhere at the start (a file may place an object beyond any number).
    auto placed = [&engine](sky::ObjectId id) {
        sky::Vec3 p = engine.world().worldPosition(id);
        return std::isfinite(p.x + p.y + p.z);
    };
    std::vector<sky::ObjectId> bodies;
    engine.world().forEach([&](sky::ObjectId id, sky::GameObject& o) {
        if (o.get<sky::Rigidbody>() && placed(id)) bodies.push_back(id);
    });
    {
        sky::PhysicsWorld physics(engine);
        sky::VehicleSystem vehicles(engine, physics);
        for (int i = 0; i < 8; ++i)
            engine.frame(sky::Engine::kFixedStep);
        for (sky::ObjectId id : bodies)
            if (engine.world().valid(id) && !placed(id)) __builtin_trap();
    }
    engine.provide<sky::DriveInput>(nullptr);
    return 0;
}
