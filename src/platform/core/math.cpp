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
    // R = Ry(yaw) * Rx(pitch) * Rz(roll). With m = rotation matrix (column-major in glm):
    //   m[2][1] (row 1, col 2) = -sin(pitch)
    Quaternion q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    float sinPitch = -m[2][1];
    sinPitch = glm::clamp(sinPitch, -1.0f, 1.0f);
    float pitch, yaw, roll;
    if (std::abs(sinPitch) < 0.99999f) {
        pitch = std::asin(sinPitch);
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold roll into yaw.
        pitch = sinPitch > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    return {WrapDegrees(glm::degrees(pitch)), WrapDegrees(glm::degrees(yaw)),
            WrapDegrees(glm::degrees(roll))};
}

}  // namespace engine
