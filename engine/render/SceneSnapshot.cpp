/*
 * Flattens the active part of a World into a SceneSnapshot: mesh items, point lights, one
 * environment and one camera view. collectScene drives it: it picks the environment first, because
 * its lamp level scales the glow and light made during the walk, then gathers meshes and lights in
 * a single pass over the tree, and last builds the camera view. The camera and the environment are
 * chosen by the same priority rule.
 */
#include "engine/render/SceneSnapshot.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/ColorSpace.h"
#include "engine/render/MeshData.h"

namespace sky {

namespace {

// Visits active objects, parents first; an inactive object hides its whole subtree.
template <class F> void eachActive(const World& world, ObjectId id, F& f) {
    const GameObject* o = world.get(id);
    if (!o || !o->activeInHierarchy()) return;
    f(id, *o);
    for (ObjectId c : o->children())
        eachActive(world, c, f);
}

// The functor is held here and passed on by reference, so one instance, with whatever state it
// captured, serves all the roots.
template <class F> void eachActive(const World& world, F f) {
    for (ObjectId r : world.roots())
        eachActive(world, r, f);
}

SceneItem makeItem(const World& world, ObjectId id, const MeshRenderer& mesh, float lamps) {
    SceneItem item;
    Mat4 model = world.drawMatrix(id);
    // The offset is applied in the object's own space, so its rotation and scale act on it too,
    // and the centre read from column 3 below includes it.
    model = glm::translate(model, mesh.offset);
    const Material& mat = mesh.material;
    item.instance.model = model;
    item.instance.sizeRadius = Vec4(mesh.size, shapeRadius(mesh.shape, mesh.size, mesh.radius));
    item.instance.color = Vec4(toLinear(mat.color), std::clamp(mat.opacity, 0.0f, 1.0f));
    Vec3 glow = toLinear(mat.emissive) * (mesh.lamp ? lamps : 1.0f);
    item.instance.emissive = Vec4(glow, std::clamp(mat.shininess, 0.0f, 1.0f));
    // The longest of the three axis columns is the largest scale, so uneven scaling cannot make
    // the bounding radius too small. With size (2, 2, 1) the half diagonal is 1.5, and a scale of
    // (1, 2, 1) makes the radius 3.
    float stretch =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    item.center = Vec3(model[3]);
    item.radius = 0.5f * glm::length(mesh.size) * stretch;
    item.shape = mesh.shape;
    item.blended = mat.opacity < 0.999f;
    // Glass would throw a solid shadow, so blended meshes cast none.
    item.caster = mesh.castShadow && !item.blended;
    return item;
}

LightSource makeLight(const World& world, ObjectId id, const PointLight& light, float lamps) {
    LightSource l;
    l.position = Vec3(world.drawMatrix(id)[3]);
    l.color =
        glm::max(light.color, Vec3(0.0f)) * std::max(light.intensity, 0.0f) * (light.lamp ? lamps : 1.0f);
    l.range = std::max(light.range, 0.0f);
    return l;
}

// Among active objects with a T, the highest priority, and among equals the one activated last.
template <class T> ObjectId pickHighest(const World& world) {
    ObjectId best;
    const T* bestC = nullptr;
    uint64_t bestAt = 0;
    eachActive(world, [&](ObjectId id, const GameObject& o) {
        const T* c = o.get<T>();
        if (!c) return;
        // The first candidate wins whatever its priority, so negative priorities work. On a full
        // tie the one visited first stays.
        if (!bestC || c->priority > bestC->priority ||
            (c->priority == bestC->priority && o.activatedAt() > bestAt)) {
            best = id;
            bestC = c;
            bestAt = o.activatedAt();
        }
    });
    return best;
}

} // namespace

ObjectId pickCamera(const World& world) {
    return pickHighest<Camera>(world);
}

ObjectId pickEnvironment(const World& world) {
    return pickHighest<Environment>(world);
}

CameraView cameraView(const World& world, ObjectId camera, float aspect) {
    CameraView v;
    // `camera` must name a live object with a Camera, since neither lookup is checked; a non-empty
    // result of pickCamera meets this.
    const Camera& c = *world.get(camera)->get<Camera>();
    Transform t = world.drawTransform(camera);
    v.position = t.position;
    v.forward = forwardOf(t.rotation);
    // The view ignores scale: a scaled camera parent must not squash the picture.
    Mat4 pose = glm::translate(Mat4(1.0f), t.position) * glm::mat4_cast(glm::normalize(t.rotation));
    v.view = glm::inverse(pose);
    v.fieldOfView = std::clamp(c.fieldOfView, 1.0f, 170.0f);
    v.aspect = aspect;
    // Keeps 0 < near < far, which the perspective division needs: near 0 and far 0 become 0.01 and
    // 0.02.
    v.nearPlane = std::max(c.nearPlane, 0.01f);
    v.farPlane = std::max(c.farPlane, v.nearPlane + 0.01f);
    v.projection = glm::perspective(glm::radians(v.fieldOfView), aspect, v.nearPlane, v.farPlane);
    v.viewProjection = v.projection * v.view;
    return v;
}

void collectScene(const World& world, float aspect, SceneSnapshot& out) {
    out.items.clear();
    out.lights.clear();
    ObjectId env = pickEnvironment(world);
    out.environment = env ? *world.get(env)->get<Environment>() : Environment{};
    float lamps = std::clamp(out.environment.lamps, 0.0f, 1.0f);
    eachActive(world, [&](ObjectId id, const GameObject& o) {
        if (const MeshRenderer* m = o.get<MeshRenderer>())
            out.items.push_back(makeItem(world, id, *m, lamps));
        if (const PointLight* l = o.get<PointLight>()) {
            LightSource s = makeLight(world, id, *l, lamps);
            // Lights that would add nothing are dropped here, such as those marked as lamps when
            // the environment's lamp level is 0.
            if (s.range > 0 && glm::any(glm::greaterThan(s.color, Vec3(0.0f)))) out.lights.push_back(s);
        }
    });
    ObjectId cam = pickCamera(world);
    out.hasCamera = bool(cam);
    if (cam) {
        out.camera = cameraView(world, cam, aspect);
    } else {
        // No camera: a level look at the horizon, so the sky gradient fills the screen.
        out.camera = CameraView{};
        out.camera.aspect = aspect;
        out.camera.projection = glm::perspective(glm::radians(60.0f), aspect, 0.3f, 600.0f);
        // The projection alone serves here, which amounts to an identity view: the eye at the
        // origin, looking along -Z.
        out.camera.viewProjection = out.camera.projection;
    }
}

} // namespace sky
