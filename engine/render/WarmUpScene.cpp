#include "engine/render/WarmUpScene.h"

#include <cmath>
#include <memory>

#include "engine/core/Visuals.h"
#include "engine/render/PointLights.h"

namespace sky {

namespace {

template <class T> void attachCopy(World& world, ObjectId id, const T& component) {
    world.attach(id, std::make_unique<T>(component));
}

void addMesh(World& world, ObjectId parent, Vec3 at, const MeshRenderer& mesh) {
    ObjectId id = world.create("Mesh", parent);
    world.setLocalPosition(id, at);
    attachCopy(world, id, mesh);
}

} // namespace

void buildWarmUpScene(World& world, bool shadows, bool pointLight) {
    ObjectId root = world.create("WarmUp");
    Environment env;
    env.shadows = shadows;
    env.lamps = 1;
    attachCopy(world, world.create("Environment", root), env);
    ObjectId camera = world.create("Camera", root);
    world.setLocalPosition(camera, Vec3(0, 2, 8));
    attachCopy(world, camera, Camera{});
    // Every picked light, in one place with ranges one metre apart, and round them a box for each count of
    // lights reaching it: the lit programs loop over a fixed count each.
    const Vec3 at(0, 2, 2);
    constexpr float kNearest = 3, kBoxRadius = 0.866f; // the unit box's bounding sphere
    for (int i = 0; pointLight && i < kMaxPointLights; ++i) {
        ObjectId light = world.create("Light", root);
        world.setLocalPosition(light, at);
        PointLight l;
        l.range = kNearest + float(i);
        attachCopy(world, light, l);
    }
    for (int k = 1; pointLight && k <= kMaxPointLights; ++k) {
        // Half a metre beyond the reach of the light with the k+1-th longest range, inside the k-th's.
        float away = kNearest + float(kMaxPointLights - 1 - k) + kBoxRadius + 0.5f,
              turn = 0.12f * float(k - 4);
        addMesh(world, root, at + away * Vec3(std::sin(turn), 0, -std::cos(turn)), MeshRenderer{});
    }

    MeshRenderer ground;
    ground.shape = Shape::Plane;
    ground.size = Vec3(20, 1, 20);
    addMesh(world, root, Vec3(0), ground);
    MeshRenderer box;
    addMesh(world, root, Vec3(-1, 0.5f, 0), box);
    addMesh(world, root, Vec3(0, 0.5f, -60), box); // beyond the light's reach, still in view
    MeshRenderer lamp;
    lamp.lamp = true;
    lamp.material.emissive = Vec3(1);
    addMesh(world, root, Vec3(1, 0.5f, 0), lamp);
    MeshRenderer glass;
    glass.material.opacity = 0.5f;
    addMesh(world, root, Vec3(0, 0.5f, 1), glass);
    world.commit(root);
}

} // namespace sky
