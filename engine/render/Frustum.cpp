#include "engine/render/Frustum.h"

#include <algorithm>

namespace sky {

Frustum::Frustum(const Mat4& m) {
    // Rows of the matrix combined: each clip-space bound (-w <= x <= w and so on) is a world plane.
    Mat4 t = glm::transpose(m);
    planes_ = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& p : planes_)
        p /= glm::length(Vec3(p));
}

bool Frustum::intersectsSphere(Vec3 c, float r) const {
    for (auto& p : planes_)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

bool Frustum::intersectsCapsule(Vec3 a, Vec3 b, float r) const {
    for (auto& p : planes_)
        if (std::max(glm::dot(Vec3(p), a), glm::dot(Vec3(p), b)) + p.w < -r) return false;
    return true;
}

} // namespace sky
