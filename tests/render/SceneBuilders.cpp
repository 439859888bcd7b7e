/*
 * Builds test objects in one call, setting each one's local pose under its parent and, for meshes,
 * attaching a copy of the renderer; nothing here calls World::commit, so a test adds its objects
 * first and commits them itself.
 */
#include "SceneBuilders.h"

namespace sky::test {

MeshRenderer mesh(Shape shape, Vec3 size, Vec3 color) {
    MeshRenderer m;
    m.shape = shape;
    m.size = size;
    m.material.color = color;
    return m;
}

ObjectId addObject(World& world, ObjectId parent, std::string name, Vec3 position, Vec3 yawPitchRoll) {
    ObjectId id = world.create(std::move(name), parent);
    world.setLocalPosition(id, position);
    world.setLocalRotation(id, quatFromYawPitchRoll(yawPitchRoll));
    return id;
}

ObjectId addMesh(World& world, ObjectId parent, std::string name, Vec3 position, const MeshRenderer& m,
                 Vec3 yawPitchRoll) {
    ObjectId id = addObject(world, parent, std::move(name), position, yawPitchRoll);
    attach(world, id, m);
    return id;
}

} // namespace sky::test
