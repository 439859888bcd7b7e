#pragma once
#include <LinearMath/btTransform.h>

#include "engine/core/Math.h"

namespace sky {

// GLM on the engine's side, Bullet's own types on the other: converted here only.
inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 toVec3(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline Quat toQuat(const btQuaternion& q) {
    return {float(q.w()), float(q.x()), float(q.y()), float(q.z())};
}

} // namespace sky
