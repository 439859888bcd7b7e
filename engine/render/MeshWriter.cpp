#include "engine/render/MeshWriter.h"

#include <cmath>

namespace sky {

uint32_t MeshWriter::vertex(Vec3 position, Vec3 normal, Vec3 round, float paint) {
    mesh_.vertices.push_back({position, glm::normalize(normal), round, paint});
    return uint32_t(mesh_.vertices.size() - 1);
}

void MeshWriter::triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& v = mesh_.vertices;
    Vec3 pa = placeVertex(v[a], size_, radius_), pb = placeVertex(v[b], size_, radius_),
         pc = placeVertex(v[c], size_, radius_);
    Vec3 face = glm::cross(pb - pa, pc - pa);
    if (glm::dot(face, face) < 1e-14f) return; // a sliver at a pole or a closed fan adds nothing
    Vec3 along = v[a].normal + v[b].normal + v[c].normal;
    if (glm::dot(face, along) < 0) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

namespace {

// Position and normal of a lathe point at angle `angle` around the axis.
void revolve(const LathePoint& p, float angle, int axis, Vec3& pos, Vec3& normal, Vec3& round) {
    float c = std::cos(angle), s = std::sin(angle);
    Vec3 along = axis == 0 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    // Around Y the radial plane is XZ; around X it is YZ. Both keep the angle's sense consistent.
    Vec3 radial = axis == 0 ? Vec3(0, c, s) : Vec3(c, 0, s);
    pos = along * p.height + radial * p.radius;
    normal = along * p.normal.y + radial * p.normal.x;
    round = along * p.round;
}

} // namespace

void lathe(MeshWriter& w, const std::vector<LathePoint>& strip, const LatheDesc& desc) {
    const int n = desc.segments;
    const float step = 6.28318531f / float(n);
    if (desc.flatSides) {
        // Each side is its own quad column with the normal of its middle angle.
        for (int i = 0; i < n; ++i) {
            uint32_t prev0 = 0, prev1 = 0;
            for (size_t k = 0; k < strip.size(); ++k) {
                Vec3 p0, p1, n0, nm, r0, r1;
                revolve(strip[k], step * float(i), desc.axis, p0, n0, r0);
                revolve(strip[k], step * float(i + 1), desc.axis, p1, n0, r1);
                revolve(strip[k], step * (float(i) + 0.5f), desc.axis, n0, nm, r0);
                uint32_t a = w.vertex(p0, nm, r0, strip[k].paint), b = w.vertex(p1, nm, r1, strip[k].paint);
                if (k > 0) w.quad(prev0, prev1, b, a);
                prev0 = a;
                prev1 = b;
            }
        }
        return;
    }
    std::vector<uint32_t> ring, previous;
    for (size_t k = 0; k < strip.size(); ++k) {
        ring.clear();
        for (int i = 0; i <= n; ++i) {
            Vec3 p, nrm, r;
            revolve(strip[k], step * float(i % n), desc.axis, p, nrm, r);
            ring.push_back(w.vertex(p, nrm, r, strip[k].paint));
        }
        if (k > 0)
            for (int i = 0; i < n; ++i)
                w.quad(previous[i], previous[i + 1], ring[i + 1], ring[i]);
        previous.swap(ring);
    }
}

} // namespace sky
