#include "platform/core/math.h"

#include <cmath>

namespace engine {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    float len = glm::length(axis);
    if (len <= 0) return Quaternion(1, 0, 0, 0);
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

Quaternion EulerToQuaternion(const Vector3& d) {
    return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, Vector3(0, 0, 1));
}

float WrapDegrees(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 360.0f) w -= 360.0f;
    // Clean up -0 and values a hair under 360 left by float noise.
    if (w > 359.9999f || w < 0.0001f) w = 0;
    return w;
}

Vector3 QuaternionToEuler(const Quaternion& qIn) {
    // R = Ry(yaw) * Rx(pitch) * Rz(roll); glm's m[col][row]. Row 1 of R is
    // (cos p sin r, cos p cos r, -sin p): pitch and roll come from it. atan2 keeps pitch exact
    // close to straight up or down (a camera looking up), where asin loses precision.
    Quaternion q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    float cosPitch = std::hypot(m[0][1], m[1][1]);
    float pitch = std::atan2(-m[2][1], cosPitch);
    // Only exactly straight up or down do roll and yaw turn about one axis: fold roll into yaw.
    float roll = cosPitch > 1e-6f ? std::atan2(m[0][1], m[1][1]) : 0.0f;
    // Yaw from R * Rz(-roll) = Ry * Rx, whose first column is (cos y, 0, -sin y): well
    // conditioned at every pitch.
    float cr = std::cos(roll), sr = std::sin(roll);
    float yaw = std::atan2(m[1][2] * sr - m[0][2] * cr, m[0][0] * cr - m[1][0] * sr);
    return {WrapDegrees(glm::degrees(pitch)), WrapDegrees(glm::degrees(yaw)),
            WrapDegrees(glm::degrees(roll))};
}

}  // namespace engine
