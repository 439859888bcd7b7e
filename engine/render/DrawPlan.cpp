#include "engine/render/DrawPlan.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Frustum.h"

namespace sky {

namespace {

// A rounded box whose rounding is under about a pixel at 720 lines, or a round shape under about 25 pixels
// across, loses nothing seen in low detail. Angles in radians of the view per unit of the vertical field.
constexpr float kBevelPixels = 1.0f, kRoundPixels = 12.0f, kReferenceLines = 720;

// How far a caster's shadow can fall: along the sun's rays down to the ground (below the lowest street, to
// be safe), and never farther than the shadow maps reach toward the sun.
constexpr float kGroundBelow = 5, kLongestShadow = 250;

// Whether anything of the caster's shadow can fall inside the view: the caster's sphere swept along the
// sun's rays down to the ground meets the view volume.
bool shadowMayShow(const SceneItem& it, Vec3 travel, const Frustum& view) {
    float height = it.center.y + it.radius + kGroundBelow;
    float length = travel.y < -0.05f ? std::min(height / -travel.y, kLongestShadow) : kLongestShadow;
    return view.intersectsCapsule(it.center, it.center + travel * std::max(length, 0.0f), it.radius);
}

// The view between the depths that shadow map `c` shades, a little deeper at both ends: a receiver looks
// its shadow up a few texels off its surface, and the far map fades out up to its end.
constexpr float kSlicePad = 2; // metres

Mat4 sliceViewProjection(const CameraView& cam, const ShadowSetup& shadows, int c) {
    float nearD = c == 0 ? cam.nearPlane : shadows.cascades[size_t(c - 1)].farDepth;
    float farD = shadows.cascades[size_t(c)].farDepth;
    nearD = std::max(nearD - kSlicePad, cam.nearPlane);
    farD = std::max(farD + kSlicePad, nearD + 0.1f);
    return glm::perspective(glm::radians(cam.fieldOfView), cam.aspect, nearD, farD) * cam.view;
}

int slotFor(const SceneItem& it, float distance, float pixelsPerMetreAtOne) {
    float pixelsPerMetre = pixelsPerMetreAtOne / std::max(distance, 1e-3f);
    switch (it.shape) {
    case Shape::RoundedBox:
        return it.instance.sizeRadius.w * pixelsPerMetre < kBevelPixels ? lowDetailSlot(it.shape)
                                                                        : int(it.shape);
    case Shape::Cylinder:
    case Shape::Sphere:
    case Shape::Capsule:
    case Shape::Wheel:
        return it.radius * pixelsPerMetre < kRoundPixels ? lowDetailSlot(it.shape) : int(it.shape);
    default:
        return int(it.shape);
    }
}

} // namespace

void DrawPlanner::emit(const SceneSnapshot& scene, ShapeRanges& ranges, DrawPlan& out) {
    for (int s = 0; s < kMeshSlots; ++s) {
        auto& b = buckets_[s];
        std::sort(b.begin(), b.end(), [](const Entry& x, const Entry& y) {
            return x.lamps < y.lamps || (x.lamps == y.lamps && x.key < y.key);
        });
        ranges[s] = {int(out.instances.size()), int(b.size())};
        for (const Entry& e : b) {
            out.instances.push_back(scene.items[e.item].instance);
            out.lamps.push_back(e.lamps);
        }
        b.clear();
    }
}

namespace {
// The lights whose reach meets the item's bounding sphere. The others light none of its pixels: leaving
// them out changes nothing in the picture.
LampMask lampsReaching(const SceneItem& it, const PickedLights* lights) {
    LampMask mask = 0;
    for (int i = 0; lights && i < lights->count; ++i) {
        const LightSource& l = lights->lights[size_t(i)];
        float r = it.radius + l.range;
        if (glm::dot(l.position - it.center, l.position - it.center) < r * r) mask |= LampMask(1) << i;
    }
    return mask;
}
} // namespace

void DrawPlanner::plan(const SceneSnapshot& scene, const ShadowSetup* shadows, DrawPlan& out,
                       const PickedLights* lights) {
    out.instances.clear();
    out.lamps.clear();
    out.shadow = {};
    out.opaque = {};
    out.opaqueUnlit = {};
    out.blended = {};
    out.shadowInstances = 0;
    out.hidden = 0;
    const auto& items = scene.items;
    if (shadows) {
        // A caster counts for a map when it lies in the map and its shadow can reach the slice of the view
        // that the map shades: a block beside the bus, whose shadow falls only in the near slice, is left
        // out of the far map, and one whose shadow falls past the far slice is left out of both.
        Vec3 travel = -shadows->toSun;
        casters_.clear();
        for (int i = 0; i < int(items.size()); ++i)
            if (items[i].caster) casters_.push_back(i);
        for (int c = 0; c < kCascades; ++c) {
            Frustum f(shadows->cascades[c].viewProjection);
            Frustum slice(sliceViewProjection(scene.camera, *shadows, c));
            for (int i : casters_)
                if (f.intersectsSphere(items[i].center, items[i].radius) &&
                    (!scene.hasCamera || shadowMayShow(items[i], travel, slice)))
                    buckets_[lowDetailSlot(items[i].shape)].push_back({0, i, 0});
            size_t before = out.instances.size();
            emit(scene, out.shadow[c], out);
            out.shadowInstances += int(out.instances.size() - before);
        }
    }
    if (!scene.hasCamera) return;
    Frustum view(scene.camera.viewProjection);
    Vec3 eye = scene.camera.position;
    float pixelsPerMetreAtOne =
        kReferenceLines / (2 * std::tan(glm::radians(scene.camera.fieldOfView) * 0.5f));
    std::array<float, kMeshSlots> farthest{};
    unlit_.clear();
    occluders_.build(scene);
    // Blended meshes keep their far to near order, so they are all drawn with every picked lamp.
    LampMask everyLamp = lights ? (LampMask(1) << lights->count) - 1 : 0;
    for (bool blended : {false, true}) {
        for (int i = 0; i < int(items.size()); ++i) {
            const SceneItem& it = items[i];
            if (it.blended != blended || !view.intersectsSphere(it.center, it.radius)) continue;
            if (occluders_.hides(it.center, it.radius)) {
                ++out.hidden;
                continue;
            }
            LampMask lamps = blended ? everyLamp : lampsReaching(it, lights);
            if (!blended && lights && lamps == 0) {
                unlit_.push_back(i);
                continue;
            }
            float d2 = glm::dot(it.center - eye, it.center - eye);
            int slot = slotFor(it, std::sqrt(d2), pixelsPerMetreAtOne);
            buckets_[slot].push_back({blended ? -d2 : d2, i, lamps});
            if (blended) farthest[slot] = std::max(farthest[slot], d2);
        }
        emit(scene, blended ? out.blended : out.opaque, out);
        if (blended) continue;
        for (int i : unlit_) {
            float d2 = glm::dot(items[i].center - eye, items[i].center - eye);
            buckets_[slotFor(items[i], std::sqrt(d2), pixelsPerMetreAtOne)].push_back({d2, i, 0});
        }
        emit(scene, out.opaqueUnlit, out);
    }
    for (int s = 0; s < kMeshSlots; ++s)
        out.blendedOrder[s] = s;
    std::stable_sort(out.blendedOrder.begin(), out.blendedOrder.end(),
                     [&](int a, int b) { return farthest[a] > farthest[b]; });
}

} // namespace sky
