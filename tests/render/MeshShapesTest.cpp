/*
 * Builds the mesh of each shape, places it at a concrete size and checks the resulting geometry:
 * extent, winding, closed surface, rounding. The tests share one path: a builder gives vertices
 * and indices, place() moves the vertices to the test size, and the checks read those positions
 * through the mesh's own indices. The parameterized tests take their shapes and expected extents
 * from one table, and the last three cover rules particular to a single shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "engine/render/MeshData.h"

namespace sky::test {
namespace {

// Borrows the mesh, so the MeshData must outlive it. Positions keep the order of the mesh's
// vertices, so one index serves both.
struct Placed {
    std::vector<Vec3> positions; // per vertex, at the test size
    const MeshData* mesh;
};

Placed place(const MeshData& m, Shape shape, Vec3 size, float radius) {
    Placed p{{}, &m};
    float r = shapeRadius(shape, size, radius);
    for (auto& v : m.vertices)
        p.positions.push_back(placeVertex(v, size, r));
    return p;
}

// The smallest and largest corner of the placed mesh.
std::pair<Vec3, Vec3> bounds(const Placed& p) {
    // Starts inside out, so the first vertex replaces both corners.
    Vec3 lo(1e9f), hi(-1e9f);
    for (Vec3 v : p.positions) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return {lo, hi};
}

using Key = std::tuple<long, long, long>;
// Rounds to steps of 1e-4, so vertices that share a place but differ in normal count as one point:
// 0.5 and 0.50001 both give 5000. Without this, each hard edge would look like a crack.
Key key(Vec3 p) {
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

// Each directed edge once and its reverse once: the surface is closed and consistently wound.
void expectClosedAndConsistent(const Placed& p, const char* name) {
    // Triangles (a, b, c) and (c, b, d) share a side: the first adds b to c, the second c to b,
    // and the two match. If the second were flipped, b to c would be counted twice and its reverse
    // would be absent.
    std::map<std::pair<Key, Key>, int> edges;
    const auto& idx = p.mesh->indices;
    for (size_t t = 0; t < idx.size(); t += 3)
        for (int e = 0; e < 3; ++e)
            ++edges[{key(p.positions[idx[t + e]]), key(p.positions[idx[t + (e + 1) % 3]])}];
    int open = 0, doubled = 0;
    for (auto& [edge, count] : edges) {
        if (count > 1) ++doubled;
        if (!edges.count({edge.second, edge.first})) ++open;
    }
    EXPECT_EQ(open, 0) << name << ": edges without a neighbour (cracks or holes)";
    EXPECT_EQ(doubled, 0) << name << ": edges wound the same way twice (flipped faces)";
}

struct ShapeCase {
    Shape shape;
    const char* name;
    Vec3 extent; // expected full extent of the placed mesh for size (2, 3, 4)
    // Whether the direction from the centre to a triangle can stand for outward; the wheel, with
    // its sunken rim, is left out of that check.
    bool convex;
};
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class EveryShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(EveryShape, FillsItsSizeIsClosedAndFacesOutward) {
    const ShapeCase& c = GetParam();
    MeshData m = buildShapeMesh(c.shape);
    ASSERT_FALSE(m.indices.empty());
    Vec3 size(2, 3, 4);
    // The radius of 0.4 is below half the thinnest side, 1, so the rounded box is not capped here.
    Placed p = place(m, c.shape, size, 0.4f);
    auto [lo, hi] = bounds(p);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(hi[a] - lo[a], c.extent[a], 1e-4f) << c.name << " extent on axis " << a;
        EXPECT_NEAR(hi[a] + lo[a], 0, 1e-4f) << c.name << " is centred on axis " << a;
    }
    for (auto& v : m.vertices)
        EXPECT_NEAR(glm::length(v.normal), 1, 1e-4f) << c.name;
    // A plane is an open sheet: its border edges have no neighbour.
    if (c.shape != Shape::Plane) expectClosedAndConsistent(p, c.name);
    if (!c.convex) return;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        Vec3 a = p.positions[m.indices[t]], b = p.positions[m.indices[t + 1]],
             d = p.positions[m.indices[t + 2]];
        // Points to the side from which the corners run counter-clockwise. A triangle without area
        // gives zero and fails as well.
        Vec3 face = glm::cross(b - a, d - a);
        // The plane passes through the origin, so the direction to its triangles lies within it
        // and the product would be zero.
        Vec3 outward = c.shape == Shape::Plane ? Vec3(0, 1, 0) : (a + b + d) / 3.0f; // a plane faces up
        ASSERT_GT(glm::dot(face, outward), 0) << c.name << ": triangle " << t / 3 << " faces inward";
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, EveryShape,
                         ::testing::Values(ShapeCase{Shape::Box, "box", {2, 3, 4}, true},
                                           ShapeCase{Shape::RoundedBox, "roundedBox", {2, 3, 4}, true},
                                           ShapeCase{Shape::Cylinder, "cylinder", {2, 3, 4}, true},
                                           ShapeCase{Shape::Cone, "cone", {2, 3, 4}, true},
                                           ShapeCase{Shape::Sphere, "sphere", {2, 3, 4}, true},
                                           ShapeCase{Shape::Capsule, "capsule", {2, 3, 4}, true},
                                           ShapeCase{Shape::Plane, "plane", {2, 0, 4}, true},
                                           ShapeCase{Shape::Wheel, "wheel", {2, 3, 4}, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// The shadow pass draws low-detail silhouettes: closed, far fewer triangles for the detailed shapes, and
// the same outline as the shape to within a tenth of its size, never beyond it.
TEST_P(EveryShape, SilhouetteIsClosedCheapAndKeepsTheOutline) {
    const ShapeCase& c = GetParam();
    MeshData full = buildShapeMesh(c.shape), coarse = buildSilhouetteMesh(c.shape);
    ASSERT_FALSE(coarse.indices.empty());
    // Shapes of up to 100 triangles are already cheap and are not held to this; above that, the
    // silhouette may have at most a third of the triangles, so 900 indices allow 300.
    if (full.indices.size() > 100 * 3) {
        EXPECT_LE(coarse.indices.size() * 3, full.indices.size()) << c.name;
    }
    Vec3 size(2, 3, 4);
    Placed p = place(coarse, c.shape, size, 0.4f);
    auto [lo, hi] = bounds(p);
    for (int a = 0; a < 3; ++a) {
        EXPECT_LE(hi[a] - lo[a], c.extent[a] + 1e-4f) << c.name << " on axis " << a;
        EXPECT_GE(hi[a] - lo[a], c.extent[a] * 0.9f) << c.name << " on axis " << a;
    }
    if (c.shape != Shape::Plane) expectClosedAndConsistent(p, c.name);
}

TEST(RoundedBox, CornersAreRoundedByTheRadiusWhateverTheStretch) {
    MeshData m = buildShapeMesh(Shape::RoundedBox);
    for (float radius : {0.1f, 0.5f}) {
        Vec3 size(1, 2, 6);
        Placed p = place(m, Shape::RoundedBox, size, radius);
        // The inner box holds the centres of the corner spheres: with radius 0.1 the corner (0.5,
        // 1, 3) gives (0.4, 0.9, 2.9).
        Vec3 corner = size * 0.5f, inner = corner - radius;
        float nearest = 1e9f;
        for (size_t i = 0; i < p.positions.size(); ++i) {
            nearest = std::min(nearest, glm::length(p.positions[i] - corner));
            // Past the inner box on all three axes is a corner: on the sphere of the radius around it.
            Vec3 v = glm::abs(p.positions[i]);
            if (v.x > inner.x + 1e-4f && v.y > inner.y + 1e-4f && v.z > inner.z + 1e-4f) {
                EXPECT_NEAR(glm::length(v - inner), radius, 1e-4f);
            }
        }
        // The sharp corner is radius * sqrt(3) from the sphere's centre and the surface is one
        // radius from it, which leaves a gap of about 0.073 for radius 0.1. The tolerance allows
        // for no vertex lying exactly on the diagonal.
        EXPECT_NEAR(nearest, radius * (std::sqrt(3.0f) - 1), radius * 0.05f) << "radius " << radius;
    }
    EXPECT_FLOAT_EQ(shapeRadius(Shape::RoundedBox, Vec3(1, 0.2f, 1), 0.5f), 0.1f)
        << "capped at half the thinnest side";
}

TEST(Capsule, EndsStayHalfSpheresWhenStretched) {
    MeshData m = buildShapeMesh(Shape::Capsule);
    Vec3 size(1, 5, 1);
    Placed p = place(m, Shape::Capsule, size, 0);
    // Half the width of 1 is the end's radius, though place() was given 0, so the straight part
    // stops at 2.5 - 0.5 = 2. Plain stretching would turn the ends into half ellipsoids.
    float r = 0.5f, straightTop = 2.5f - r;
    for (Vec3 v : p.positions) {
        if (v.y > straightTop + 1e-4f) {
            EXPECT_NEAR(glm::length(v - Vec3(0, straightTop, 0)), r, 1e-4f);
        }
    }
}

TEST(Wheel, TurnsAboutXWithTheHubInsideTheTyre) {
    MeshData m = buildShapeMesh(Shape::Wheel);
    Vec3 size(0.4f, 1, 1);
    Placed p = place(m, Shape::Wheel, size, 0);
    // Guards against a mesh with no hub paint, for which the checks inside the loop would pass
    // without testing anything.
    bool hub = false;
    for (size_t i = 0; i < p.positions.size(); ++i) {
        Vec3 v = p.positions[i];
        float around = std::sqrt(v.y * v.y + v.z * v.z);
        EXPECT_LE(around, 0.5f + 1e-4f);
        if (m.vertices[i].paint > 0.5f) {
            hub = true;
            EXPECT_LT(around, 0.35f) << "hub paint stays on the rim";
            EXPECT_LT(std::abs(v.x), 0.2f) << "the rim sits inside the tyre's width";
        }
    }
    EXPECT_TRUE(hub);
}

} // namespace
} // namespace sky::test
