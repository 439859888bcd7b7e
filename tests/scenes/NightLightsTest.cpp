#include <gtest/gtest.h>

#include <array>

#include "SceneFixture.h"
#include "engine/core/Visuals.h"
#include "engine/render/PointLights.h"
#include "engine/render/SceneSnapshot.h"

namespace sky::test {
namespace {

struct NightLights : SceneFixture {
    SceneSnapshot snapshot;

    // The vehicles that drive: the chosen bus and the level's traffic.
    std::vector<ObjectId> vehicles(int level) {
        std::vector<ObjectId> out{at("World/Buses/Bus1")};
        eachActive(at("World/Levels/Level" + std::to_string(level)), [&](ObjectId id) {
            if (world().at(id).tag == "aicar") out.push_back(world().childByName(id, "Car"));
        });
        return out;
    }
    // How far ahead of the vehicle's nose the lights of the frame reach: the furthest point, along its
    // heading and within its width, that a light's reach covers; 0 when none does.
    float reachAhead(ObjectId vehicle, float halfLength) {
        Vec3 at = world().worldPosition(vehicle), ahead = forwardOf(world().worldRotation(vehicle));
        float best = 0;
        for (const LightSource& l : snapshot.lights) {
            Vec3 d = l.position - at;
            float along = glm::dot(d, ahead) - halfLength;
            float across = glm::length(d - ahead * glm::dot(d, ahead));
            if (along > 0 && across < 1.5f && l.range > along) best = std::max(best, along + l.range);
        }
        return best;
    }
    // The glow of the mesh on `part` as drawn this frame.
    float glowOf(ObjectId part) {
        const MeshRenderer& mesh = component<MeshRenderer>(part);
        Vec3 centre = Vec3(glm::translate(world().drawMatrix(part), mesh.offset)[3]);
        for (const SceneItem& item : snapshot.items)
            if (glm::length(item.center - centre) < 1e-3f) return item.instance.emissive.r;
        ADD_FAILURE() << world().path(part) << " is not drawn";
        return -1;
    }
};

// At night every bus and traffic car lights the road ahead of it and its head lamps glow; by day neither.
TEST_F(NightLights, VehiclesLightTheRoadAheadAtNightOnly) {
    for (auto [level, night] : {std::pair{20, true}, std::pair{1, false}}) {
        SCOPED_TRACE("level " + std::to_string(level));
        play(level, 1);
        collectScene(world(), 16.0f / 9.0f, snapshot);
        ASSERT_EQ(snapshot.environment.lamps > 0.5f, night);
        std::vector<ObjectId> drivers = vehicles(level);
        ASSERT_GE(drivers.size(), 2u) << "the bus and the level's traffic";
        for (ObjectId v : drivers) {
            SCOPED_TRACE(world().path(v));
            bool bus = v == drivers.front();
            float reach = reachAhead(v, bus ? 6.0f : 2.1f);
            if (night)
                EXPECT_GT(reach, bus ? 15.0f : 8.0f) << "metres of road lit ahead";
            else
                EXPECT_EQ(reach, 0) << "no vehicle light by day";
            auto lamps = bus ? std::array{"HeadlightLeft", "HeadlightRight"} : std::array{"LightL", "LightR"};
            for (const char* lamp : lamps) {
                float glow = glowOf(world().childByName(v, lamp));
                if (night)
                    EXPECT_GT(glow, 0.5f) << lamp;
                else
                    EXPECT_EQ(glow, 0) << lamp;
            }
        }
        if (night) {
            // The renderer lights the frame with the few lights that matter: seen from the driving camera,
            // the bus's own beam is among them.
            ObjectId beam = world().childByName(drivers.front(), "Beam");
            Vec3 beamAt = world().worldPosition(beam);
            CameraView& cam = snapshot.camera;
            PickedLights picked;
            LightPicker().pick(snapshot.lights, cam.position + cam.forward * 10.0f, picked);
            bool found = false;
            for (int i = 0; i < picked.count; ++i)
                found = found || (glm::length(picked.lights[size_t(i)].position - beamAt) < 1e-3f &&
                                  picked.fade[size_t(i)] > 0.99f);
            EXPECT_TRUE(found) << "the bus's beam lights its frame at full strength";
        }
    }
}

} // namespace
} // namespace sky::test
