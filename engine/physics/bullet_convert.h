#pragma once
// Conversions between our math types and Bullet's. Both use the same
// quaternion convention, so rotations cross unchanged.
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace peel {

inline btVector3 toBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 fromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat fromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform toBt(const Vec3& p, const Quat& q) {
    return btTransform(toBt(q), toBt(p));
}

} // namespace peel
