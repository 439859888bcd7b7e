// The ranges of the physics and vehicle keys: a value outside is a load error naming the key, and a bus
// built with any key at either end of its range still drives, stops and stays on the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "../TestFolder.h"
#include "app/GameComponents.h"
#include "engine/data/SceneFiles.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/VehicleSystem.h"

namespace sky::test {
namespace {

// Writes a scene to a file, loads it into a fresh engine and drives the bus found there. Going
// through the file means the values pass the same parsers and range checks as scene data. One test
// can load many times, since each load first discards the previous engine.
struct VehicleRanges : ::testing::Test {
    std::filesystem::path dir;
    ComponentParsers parsers;
    std::unique_ptr<SceneFiles> files;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<VehicleSystem> vehicles;
    DriveInput input;

    // The parsers are filled before the loader is built with them.
    void SetUp() override {
        dir = freshTestFolder("vehicle-ranges");
        addGameComponents(parsers);
        files = std::make_unique<SceneFiles>(dir.string(), parsers);
    }
    void TearDown() override {
        stop();
        std::filesystem::remove_all(dir);
    }
    // Reverse of the order in load, since each system was built from the ones reset after it.
    // Resetting an empty pointer does nothing, so this also works before the first load.
    void stop() {
        vehicles.reset();
        physics.reset();
        engine.reset();
    }
    // Fields of one component, each a key and its value as written.
    using Fields = std::map<std::string, std::string>;
    // Writes `base` as a JSON object with `changed` laid over it: a key in both takes the changed
    // value, a new key is added. Values go in unquoted, so a string must bring its own quotes, as
    // "\"sphere\"" does. With no fields the result is {}.
    static std::string object(const Fields& base, const Fields& changed) {
        Fields all = base;
        for (auto& [k, v] : changed)
            all[k] = v;
        std::string out;
        for (auto& [k, v] : all)
            out += (out.empty() ? "\"" : ", \"") + k + "\": " + v;
        return "{" + out + "}";
    }
    // A ground slab and a bus of the game's size, its components changed by `body`, `collider` and
    // `vehicle`.
    std::string load(const Fields& body, const Fields& collider, const Fields& vehicle) {
        // The old systems must go before the assignments below, which would otherwise replace the
        // engine while physics and vehicles built on it still exist.
        stop();
        engine = std::make_unique<Engine>();
        engine->log().setEcho(false);
        engine->provide<DriveInput>(&input);
        physics = std::make_unique<PhysicsWorld>(*engine);
        vehicles = std::make_unique<VehicleSystem>(*engine, *physics);
        std::string wheels;
        const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        // Odd indices are right-hand wheels and the first two are the front axle: i = 2 gives
        // [-1.2, 0.55, 4.0].
        for (int i = 0; i < 4; ++i)
            wheels += std::string(i ? ", " : "") + "{\"name\": \"" + names[i] + "\", \"position\": [" +
                      (i % 2 ? "1.2" : "-1.2") + ", 0.55, " + (i < 2 ? "-4.2" : "4.0") + "]}";
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before loadFile reads it.
        std::ofstream(dir / "Fixture.json")
            << R"({"objects": [
            {"name": "Ground", "position": [0, -0.5, 0], "collider": {"size": [800, 1, 800]}},
            {"name": "Bus", "position": [0, 0.05, 0],
             "rigidbody": )"
            << object({{"mass", "10000"}, {"angularDamping", "0.2"}, {"continuous", "true"}}, body)
            << ",\n \"collider\": "
            << object({{"size", "[2.5, 2.6, 12]"}, {"center", "[0, 1.75, 0]"}}, collider)
            << ",\n \"vehicle\": " << object({}, vehicle) << ",\n \"children\": [" << wheels << "]}]}";
        return files->loadFile(*engine, (dir / "Fixture.json").string());
    }
    void drive(double seconds, float throttle, float steer, float brake) {
        // Starts from defaults so that nothing set by an earlier call lingers. Note the parameter
        // order: steer comes before brake, unlike in pedals().
        input = DriveInput{};
        input.throttle = throttle;
        input.steer = steer;
        input.brake = brake;
        for (int i = 0, n = int(std::lround(seconds / Engine::kFixedStep)); i < n; ++i)
            engine->frame(Engine::kFixedStep);
    }
    // Looked up by name each time, because every load makes a new world.
    Vec3 busAt() { return engine->world().worldPosition(engine->world().find("Bus")); }
};

// Each row spoils one value and leaves the rest valid, so the error can be pinned to `key`. The
// sphere and capsule rows also set the shape that goes with the dimension they test.
TEST_F(VehicleRanges, ValuesOutsideTheirRangeAreLoadErrorsNamingTheKey) {
    struct Case {
        Fields body, collider, vehicle;
        const char* key;
    } cases[] = {
        {{{"mass", "0"}}, {}, {}, "mass"},
        {{{"mass", "-4"}}, {}, {}, "mass"},
        {{{"mass", "3e38"}}, {}, {}, "mass"},
        {{{"friction", "1.5"}}, {}, {}, "friction"},
        {{{"friction", "-0.1"}}, {}, {}, "friction"},
        {{{"restitution", "2"}}, {}, {}, "restitution"},
        {{{"linearDamping", "-1"}}, {}, {}, "linearDamping"},
        {{{"angularDamping", "5"}}, {}, {}, "angularDamping"},
        {{}, {{"size", "0"}}, {}, "size"},
        {{}, {{"size", "[2.5, -1, 12]"}}, {}, "size"},
        {{}, {{"size", "[2.5, 2.6, 1e30]"}}, {}, "size"},
        {{}, {{"shape", "\"sphere\""}, {"radius", "0"}}, {}, "radius"},
        {{}, {{"shape", "\"capsule\""}, {"height", "-2"}}, {}, "height"},
        {{}, {{"center", "[0, 1e6, 0]"}}, {}, "center"},
        {{}, {}, {{"suspensionStiffness", "0"}}, "suspensionStiffness"},
        {{}, {}, {{"suspensionStiffness", "-28"}}, "suspensionStiffness"},
        {{}, {}, {{"wheelRadius", "0"}}, "wheelRadius"},
        {{}, {}, {{"wheelRadius", "-0.5"}}, "wheelRadius"},
        {{}, {}, {{"topSpeedKmh", "0"}}, "topSpeedKmh"},
        {{}, {}, {{"reverseTopKmh", "0"}}, "reverseTopKmh"},
        {{}, {}, {{"engineForce", "-26000"}}, "engineForce"},
        {{}, {}, {{"suspensionRest", "0"}}, "suspensionRest"},
        {{}, {}, {{"maxSteerDegrees", "90"}}, "maxSteerDegrees"},
        {{}, {}, {{"frictionSlip", "0"}}, "frictionSlip"},
    };
    for (const Case& c : cases) {
        std::string err = load(c.body, c.collider, c.vehicle);
        // Used just in failure messages, to show which fields were tried.
        std::string what = object(c.body, c.collider) + object({}, c.vehicle);
        EXPECT_NE(err.find("Fixture.json:"), std::string::npos) << what << " -> " << err;
        // Object, key and quotes must appear together: the first row needs Bus: "mass" of in the
        // message.
        EXPECT_NE(err.find("Bus: \"" + std::string(c.key) + "\" of "), std::string::npos)
            << what << " -> " << err;
        EXPECT_NE(err.find("must be from"), std::string::npos) << what << " -> " << err;
    }
}

// Every ranged key of the body and the vehicle at each end of its range, with the others at the bus's
// values: the bus drives off, turns, brakes and ends where a bus can be, nowhere near the sky.
TEST_F(VehicleRanges, ABusWithAnyKeyAtEitherEndOfItsRangeStaysOnTheGround) {
    // Generic because the two key tables have different types. The keys come from the components'
    // own declarations, so a newly declared range is tried without a change here.
    auto tryEnds = [&](auto& keys, const char* component) {
        for (std::string_view key : keys.keys()) {
            auto* range = keys.rangeOf(key);
            // A key without a range has no ends to try.
            if (!range) continue;
            for (float end : {range->lo, range->hi}) {
                char value[32];
                // %g keeps six significant digits, so a float 0.1 is written as 0.1 and not as
                // 0.100000001.
                std::snprintf(value, sizeof value, "%g", double(end));
                Fields change{{std::string(key), value}};
                // Compared as a std::string, since == on two char pointers would compare
                // addresses.
                bool body = std::string(component) == "rigidbody";
                SCOPED_TRACE(component + (" " + object({}, change)));
                // The change goes to one component and the other gets none, so a single key is off
                // the bus's values at a time.
                std::string err = load(body ? change : Fields{}, {}, body ? Fields{} : change);
                EXPECT_EQ(err, "");
                // EXPECT_EQ records the failure and carries on, so a scene that failed to load is
                // skipped here before it is driven.
                if (!err.empty()) continue;
                // Two seconds of full throttle with part steering, then one and a half of braking
                // with the wheel straight.
                drive(2, 1, 0.6f, 0);
                drive(1.5, 0, 0, 1);
                Vec3 p = busAt();
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                // The bound works both ways: a bus thrown upwards and one that fell through the
                // ground both fail.
                EXPECT_LT(std::abs(p.y), 20.0f);
                // The slab reaches 400 m from the origin on each side, so a bus within 200 m still
                // has ground under it.
                EXPECT_LT(glm::length(Vec2(p.x, p.z)), 200.0f);
            }
        }
    };
    ComponentKeys<Rigidbody> body("rigidbody");
    Rigidbody::sceneKeys(body);
    tryEnds(body, "rigidbody");
    ComponentKeys<VehicleTuning> vehicle("vehicle");
    VehicleTuning::sceneKeys(vehicle);
    tryEnds(vehicle, "vehicle");
}

} // namespace
} // namespace sky::test
