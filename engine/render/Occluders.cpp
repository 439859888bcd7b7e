#include "engine/render/Occluders.h"

#include <algorithm>
#include <cmath>

#include "engine/render/MeshData.h"

namespace sky {

namespace {

constexpr float kPi = 3.14159265f;

// Smaller boxes hide too little to pay for their test; a box thinner than this is a sign or a window.
constexpr float kLeastHalfWidth = 1.0f; // metres, the box's two largest half-extents both at least this
constexpr float kLeastScore = 0.02f;    // half-extent over distance: about 15 pixels at 720 lines

// The corners of the box the mesh surely fills: a rounded box's less its rounding.
bool solidBox(const SceneItem& it, Vec3& half) {
    if (it.blended || (it.shape != Shape::Box && it.shape != Shape::RoundedBox)) return false;
    half = glm::abs(Vec3(it.instance.sizeRadius)) * 0.5f;
    if (it.shape == Shape::RoundedBox) half = glm::max(half - Vec3(it.instance.sizeRadius.w), Vec3(0.0f));
    return true;
}

} // namespace

bool Occluders::makeVolume(const SceneItem& it, Vec3 eye, Volume& out, Cone& cone) {
    Vec3 half;
    if (!solidBox(it, half)) return false;
    const Mat4& m = it.instance.model;
    Vec3 c = Vec3(m * Vec4(0, 0, 0, 1));
    Vec3 axis[3] = {Vec3(m[0]) * half.x, Vec3(m[1]) * half.y, Vec3(m[2]) * half.z};
    // Each face: its outward normal and whether the eye sees it. A flat or degenerate box hides nothing.
    Vec3 normal[6];
    bool front[6];
    int fronts = 0;
    for (int a = 0; a < 3; ++a) {
        Vec3 n = glm::cross(axis[(a + 1) % 3], axis[(a + 2) % 3]);
        float len = glm::length(n);
        if (len < 1e-6f) return false;
        n /= len;
        if (glm::dot(n, axis[a]) < 0) n = -n;
        for (int side = 0; side < 2; ++side) {
            int f = 2 * a + side;
            normal[f] = side ? -n : n;
            Vec3 onFace = c + (side ? -axis[a] : axis[a]);
            front[f] = glm::dot(normal[f], eye - onFace) > 0;
            if (front[f]) {
                fronts++;
                out.planes[out.planeCount++] = Vec4(-normal[f], glm::dot(normal[f], onFace));
            }
        }
    }
    if (fronts == 0) return false; // the eye is inside
    Vec3 toCenter = it.center - eye;
    float d = glm::length(toCenter);
    cone.toward = toCenter / std::max(d, 1e-6f);
    cone.reach = it.radius < d ? std::sqrt(1 - (it.radius / d) * (it.radius / d)) : -1.0f;
    // Every edge between a face the eye sees and one it does not is on the outline: the plane through it
    // and the eye bounds the hidden volume.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            for (int sa = 0; sa < 2; ++sa)
                for (int sb = 0; sb < 2; ++sb) {
                    int fa = 2 * a + sa, fb = 2 * b + sb;
                    if (front[fa] == front[fb]) continue;
                    int k = 3 - a - b; // the edge runs along the third axis
                    Vec3 mid = c + (sa ? -axis[a] : axis[a]) + (sb ? -axis[b] : axis[b]);
                    Vec3 p = mid + axis[k], q = mid - axis[k];
                    Vec3 n = glm::cross(p - eye, q - eye);
                    float len = glm::length(n);
                    if (len < 1e-9f) return false;
                    n /= len;
                    if (glm::dot(n, c - eye) < 0) n = -n;
                    if (out.planeCount == 9) return false;
                    out.planes[out.planeCount++] = Vec4(n, -glm::dot(n, eye));
                }
    return true;
}

void Occluders::build(const SceneSnapshot& scene, int limit) {
    volumes_.clear();
    cones_.clear();
    candidates_.clear();
    for (auto& s : sectors_)
        s.clear();
    if (!scene.hasCamera) return;
    const CameraView& cam = scene.camera;
    eye_ = cam.position;
    for (int i = 0; i < int(scene.items.size()); ++i) {
        const SceneItem& it = scene.items[i];
        Vec3 half;
        if (!solidBox(it, half)) continue;
        const Mat4& m = it.instance.model;
        Vec3 h = half * Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
        float widest = std::max({h.x, h.y, h.z});
        float second = h.x + h.y + h.z - widest - std::min({h.x, h.y, h.z});
        if (second < kLeastHalfWidth) continue;
        // Wholly past the near plane, so every part of it that hides something is drawn.
        float depth = glm::dot(it.center - cam.position, cam.forward);
        if (depth - it.radius < cam.nearPlane) continue;
        float score = second / depth;
        if (score >= kLeastScore) candidates_.push_back({score, i});
    }
    int keep = std::min(limit, int(candidates_.size()));
    std::partial_sort(candidates_.begin(), candidates_.begin() + keep, candidates_.end(),
                      [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    for (int k = 0; k < keep; ++k) {
        Volume v;
        Cone cone;
        if (!makeVolume(scene.items[size_t(candidates_[size_t(k)].item)], cam.position, v, cone)) continue;
        volumes_.push_back(v);
        cones_.push_back(cone);
    }
    sortIntoSectors();
}

int Occluders::sectorOf(Vec3 toward) {
    float turns = std::atan2(toward.x, toward.z) / (2 * kPi) + 0.5f;                     // 0 to 1
    return turns >= 0 && turns <= 1 ? std::min(int(turns * kSectors), kSectors - 1) : 0; // NaN: any one
}

void Occluders::sortIntoSectors() {
    for (int k = 0; k < int(cones_.size()); ++k) {
        const Cone& c = cones_[size_t(k)];
        // The bearings a cap of the sphere of ways spans: wider the nearer it comes to straight up or
        // down, every bearing once it reaches over.
        float across = c.reach >= 0 ? std::acos(std::min(c.reach, 1.0f)) : kPi;
        float up = std::asin(std::clamp(c.toward.y, -1.0f, 1.0f));
        int from = 0, to = kSectors - 1;
        if (across + std::abs(up) < 0.5f * kPi - 1e-3f) {
            float half = std::asin(std::min(std::sin(across) / std::cos(up), 1.0f));
            float mid = std::atan2(c.toward.x, c.toward.z);
            float width = 2 * kPi / kSectors;
            float first = std::floor((mid - half + kPi) / width),
                  last = std::floor((mid + half + kPi) / width);
            if (std::isfinite(first) && std::isfinite(last) && last - first < kSectors)
                from = int(first), to = int(last);
        }
        for (int s = from; s <= to; ++s)
            sectors_[size_t(((s % kSectors) + kSectors) % kSectors)].push_back(k);
    }
}

bool Occluders::hides(Vec3 center, float radius) const {
    Vec4 p(center, 1.0f);
    Vec3 to = center - eye_;
    float distance = glm::length(to);
    for (int k : sectors_[size_t(sectorOf(to))]) {
        // Only a sphere whose centre is inside the box's cone of sight can be behind it.
        if (glm::dot(to, cones_[size_t(k)].toward) < cones_[size_t(k)].reach * distance) continue;
        const Volume& v = volumes_[size_t(k)];
        int i = 0;
        while (i < v.planeCount && glm::dot(v.planes[i], p) >= radius)
            ++i;
        if (i == v.planeCount) return true;
    }
    return false;
}

} // namespace sky
