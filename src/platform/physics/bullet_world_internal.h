// bullet_world_internal.h — what the parts of BulletWorld (bullet_world*.cpp) share: conversions
// between the engine's and Bullet's vectors and rotations, and the distance at which two colliders
// touch. Only those sources include it.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include "platform/core/math.h"

namespace engine::bullet {

// Two colliders touch while their closest points are nearer than this (metres); the small slack
// keeps a resting pair from flickering between touching and not.
constexpr float kTouchDistance = 0.01f;

inline btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion ToQuat(const btQuaternion& b) {
    Quaternion q;
    q.x = b.x();
    q.y = b.y();
    q.z = b.z();
    q.w = b.w();
    return q;
}

}  // namespace engine::bullet
