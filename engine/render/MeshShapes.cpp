#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/render/MeshData.h"
#include "engine/render/MeshWriter.h"

namespace sky {

namespace {

constexpr float kHalfPi = 1.57079633f;

Vec3 axisVec(int a, float s = 1) {
    Vec3 v(0.0f);
    v[a] = s;
    return v;
}

MeshData box() {
    MeshData m;
    MeshWriter w(m, Vec3(1), 0);
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.0f, 1.0f}) {
            Vec3 n = axisVec(a, s), u = axisVec((a + 1) % 3), v = axisVec((a + 2) % 3);
            Vec3 c = n * 0.5f;
            w.quad(w.vertex(c - (u + v) * 0.5f, n), w.vertex(c + (u - v) * 0.5f, n),
                   w.vertex(c + (u + v) * 0.5f, n), w.vertex(c - (u - v) * 0.5f, n));
        }
    return m;
}

MeshData plane() {
    MeshData m;
    MeshWriter w(m, Vec3(1), 0);
    Vec3 up(0, 1, 0);
    w.quad(w.vertex({-0.5f, 0, -0.5f}, up), w.vertex({0.5f, 0, -0.5f}, up), w.vertex({0.5f, 0, 0.5f}, up),
           w.vertex({-0.5f, 0, 0.5f}, up));
    return m;
}

// A box whose edges are quarter cylinders and whose corners are eighth spheres. Every vertex hangs off a
// corner of the inner box (sign vector S): position = S * (size/2 - r) + direction * r.
class RoundedBoxBuilder {
  public:
    static constexpr int kSteps = 3; // bevel segments per quarter turn: soft but still low-poly

    MeshData build() {
        faces();
        edges();
        corners();
        m_.keepNormals = true;
        return std::move(m_);
    }

  private:
    uint32_t at(Vec3 sign, Vec3 direction) { return w_.vertex(sign * 0.5f, direction, direction - sign); }

    void faces() {
        for (int a = 0; a < 3; ++a)
            for (float s : {-1.0f, 1.0f}) {
                Vec3 n = axisVec(a, s), u = axisVec((a + 1) % 3), v = axisVec((a + 2) % 3);
                w_.quad(at(n - u - v, n), at(n + u - v, n), at(n + u + v, n), at(n - u + v, n));
            }
    }

    // The arc between two axis directions, computed the same way as the corner patches' borders so the
    // shared vertices match exactly.
    static Vec3 arc(Vec3 from, Vec3 to, int i) {
        return glm::normalize(float(kSteps - i) * from + float(i) * to);
    }

    void edges() {
        for (int e = 0; e < 3; ++e)
            for (float sb : {-1.0f, 1.0f})
                for (float sc : {-1.0f, 1.0f}) {
                    Vec3 along = axisVec(e), b = axisVec((e + 1) % 3, sb), c = axisVec((e + 2) % 3, sc);
                    for (int i = 0; i < kSteps; ++i) {
                        Vec3 d0 = arc(b, c, i), d1 = arc(b, c, i + 1);
                        w_.quad(at(b + c - along, d0), at(b + c + along, d0), at(b + c + along, d1),
                                at(b + c - along, d1));
                    }
                }
    }

    void corners() {
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f})
                    corner(Vec3(sx, sy, sz));
    }

    void corner(Vec3 s) {
        Vec3 x(s.x, 0, 0), y(0, s.y, 0), z(0, 0, s.z);
        std::map<std::pair<int, int>, uint32_t> grid;
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; i + j <= kSteps; ++j)
                grid[{i, j}] = at(s, glm::normalize(float(kSteps - i - j) * x + float(i) * y + float(j) * z));
        for (int i = 0; i < kSteps; ++i)
            for (int j = 0; i + j < kSteps; ++j) {
                w_.triangle(grid[{i, j}], grid[{i + 1, j}], grid[{i, j + 1}]);
                if (i + j < kSteps - 1) w_.triangle(grid[{i + 1, j}], grid[{i + 1, j + 1}], grid[{i, j + 1}]);
            }
    }

    MeshData m_;
    MeshWriter w_{m_, Vec3(1), 0.2f};
};

// A twice-subdivided icosahedron with one normal per face: round enough for tree tops and lamps, and the
// facets give the low-poly look.
MeshData sphere(int levels = 2) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vec3> p = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<int, 3>> tris = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                            {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                            {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                            {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (auto& v : p)
        v = glm::normalize(v);
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<int, int>, int> mid;
        auto middle = [&](int a, int b) {
            auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            p.push_back(glm::normalize(p[a] + p[b]));
            return mid[key] = int(p.size() - 1);
        };
        std::vector<std::array<int, 3>> next;
        for (auto& f : tris) {
            int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            next.insert(next.end(), {{f[0], ab, ca}, {f[1], bc, ab}, {f[2], ca, bc}, {ab, bc, ca}});
        }
        tris.swap(next);
    }
    MeshData m;
    MeshWriter w(m, Vec3(1), 0);
    for (auto& f : tris) {
        Vec3 n = glm::normalize(p[f[0]] + p[f[1]] + p[f[2]]);
        w.triangle(w.vertex(p[f[0]] * 0.5f, n), w.vertex(p[f[1]] * 0.5f, n), w.vertex(p[f[2]] * 0.5f, n));
    }
    return m;
}

MeshData cylinder(int segments = 24, int axis = 1) {
    MeshData m;
    MeshWriter w(m, Vec3(1), 0);
    LatheDesc d{segments, false, axis};
    lathe(w, {{0.5f, -0.5f, {1, 0}}, {0.5f, 0.5f, {1, 0}}}, d);
    lathe(w, {{0.5f, 0.5f, {0, 1}}, {0, 0.5f, {0, 1}}}, d);
    lathe(w, {{0.5f, -0.5f, {0, -1}}, {0, -0.5f, {0, -1}}}, d);
    return m;
}

// Faceted sides: cones are mostly fir trees and roofs, where the facets read well.
MeshData cone() {
    MeshData m;
    MeshWriter w(m, Vec3(1), 0);
    Vec2 side = glm::normalize(Vec2(1, 0.5f)); // radius 0.5 over height 1
    lathe(w, {{0.5f, -0.5f, side}, {0, 0.5f, side}}, {12, true, 1});
    lathe(w, {{0.5f, -0.5f, {0, -1}}, {0, -0.5f, {0, -1}}}, {12, false, 1});
    return m;
}

// Axis Y. The ends are half spheres of the instance radius; only the straight part stretches.
MeshData capsule(int rings = 6, int segments = 24) {
    MeshData m;
    MeshWriter w(m, Vec3(1, 2, 1), 0.5f);
    std::vector<LathePoint> profile;
    for (int j = rings; j >= 0; --j) { // bottom pole up to the bottom of the straight part
        float a = kHalfPi * float(j) / float(rings), c = std::cos(a), s = std::sin(a);
        profile.push_back({0.5f * c, -0.5f, {c, -s}, 1 - s});
    }
    for (int j = 0; j <= rings; ++j) {
        float a = kHalfPi * float(j) / float(rings), c = std::cos(a), s = std::sin(a);
        profile.push_back({0.5f * c, 0.5f, {c, s}, s - 1});
    }
    lathe(w, profile, {segments, false, 1});
    m.keepNormals = true;
    return m;
}

// Axis X: a tyre with rounded shoulders, a recessed rim in the hub colour and a small centre cap.
MeshData wheel() {
    MeshData m;
    MeshWriter w(m, Vec3(1), 0);
    LatheDesc d{24, false, 0};
    Vec2 shoulder = glm::normalize(Vec2(0.8f, 0.6f)), crown = glm::normalize(Vec2(0.97f, 0.25f));
    lathe(w,
          {{0.44f, 0.5f, shoulder},
           {0.5f, 0.38f, crown},
           {0.5f, -0.38f, {crown.x, -crown.y}},
           {0.44f, -0.5f, {shoulder.x, -shoulder.y}}},
          d);
    for (float s : {-1.0f, 1.0f}) {
        lathe(w, {{0.44f, 0.5f * s, {0, s}}, {0.31f, 0.5f * s, {0, s}}}, d);              // tyre wall
        lathe(w, {{0.31f, 0.5f * s, {-1, 0}}, {0.31f, 0.4f * s, {-1, 0}}}, d);            // rim lip
        lathe(w, {{0.31f, 0.4f * s, {0, s}, 0, 1}, {0.11f, 0.4f * s, {0, s}, 0, 1}}, d);  // rim face
        lathe(w, {{0.11f, 0.4f * s, {1, 0}, 0, 1}, {0.11f, 0.46f * s, {1, 0}, 0, 1}}, d); // cap side
        lathe(w, {{0.11f, 0.46f * s, {0, s}, 0, 1}, {0, 0.46f * s, {0, s}, 0, 1}}, d);    // cap face
    }
    return m;
}

} // namespace

MeshData buildShapeMesh(Shape shape) {
    switch (shape) {
    case Shape::Box:
        return box();
    case Shape::RoundedBox:
        return RoundedBoxBuilder().build();
    case Shape::Cylinder:
        return cylinder();
    case Shape::Cone:
        return cone();
    case Shape::Sphere:
        return sphere();
    case Shape::Capsule:
        return capsule();
    case Shape::Plane:
        return plane();
    case Shape::Wheel:
        return wheel();
    }
    return box();
}

MeshData buildSilhouetteMesh(Shape shape) {
    switch (shape) {
    case Shape::RoundedBox:
        return box(); // its bevels are a few centimetres: lost in a shadow map's texels
    case Shape::Cylinder:
        return cylinder(10);
    case Shape::Sphere:
        return sphere(1);
    case Shape::Capsule:
        return capsule(2, 10);
    case Shape::Wheel:
        return cylinder(12, 0);
    default:
        return buildShapeMesh(shape);
    }
}

float shapeRadius(Shape shape, Vec3 size, float radius) {
    if (shape == Shape::RoundedBox) {
        float limit = 0.5f * std::min({std::abs(size.x), std::abs(size.y), std::abs(size.z)});
        return std::clamp(radius, 0.0f, limit);
    }
    if (shape == Shape::Capsule)
        return 0.5f * std::min({std::abs(size.x), std::abs(size.z), std::abs(size.y)});
    return 0;
}

} // namespace sky
