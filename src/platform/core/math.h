// math.h — the engine's vector types and the one Euler convention used everywhere.
// Right-handed, +Y up, a camera looks along -Z. Euler angles are (x pitch, y yaw, z roll) in
// degrees, composed as q = yaw(y) * pitch(x) * roll(z); angles read back lie in [0, 360).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

inline constexpr Vector3 kRight{1, 0, 0};
inline constexpr Vector3 kUp{0, 1, 0};
inline constexpr Vector3 kForward{0, 0, -1};  // where a camera looks

// Rotation from Euler degrees, q = yaw(y) * pitch(x) * roll(z).
Quaternion EulerToQuaternion(const Vector3& degrees);
// Euler degrees of a rotation under the same convention, each angle in [0, 360).
Vector3 QuaternionToEuler(const Quaternion& q);
// Rotation of `degrees` about `axis` (normalised inside).
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Wraps an angle into [0, 360).
float WrapDegrees(float degrees);

}  // namespace engine
