/*
 * Each frame turns the global time into an eased swing fraction and sets the world angles that
 * SlerpAngles gives for it.
 */
#include "environment/object_rotate.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"

void ObjectRotate::Start() {
    startAngles = transform().eulerAngles();
}

void ObjectRotate::Update() {
    float t = static_cast<float>(engine::Time::timeAsDouble()) * speed;
    // Wraps t into 0 to 2, folds it into a rise and fall, then eases it. At 3.5 s and speed 0.5, t
    // and q are 1.75, p is 0.25 and s is about 0.16, on the way back.
    float q = std::clamp(t - 2.0f * std::floor(t / 2.0f), 0.0f, 2.0f);
    float p = 1.0f - std::abs(q - 1.0f);
    float s = 3 * p * p - 2 * p * p * p;
    transform().SetEulerAngles(SlerpAngles(startAngles, endAngles, s));
}

engine::Vector3 ObjectRotate::SlerpAngles(engine::Vector3 from, engine::Vector3 to, float s) {
    float la = glm::length(from), lb = glm::length(to);
    if (la < 1e-6f || lb < 1e-6f) return glm::mix(from, to, s);  // no direction to turn
    engine::Vector3 a = from / la, b = to / lb;
    // Rounding can push the dot product just past 1, where acos gives NaN.
    float cosAngle = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
    float angle = std::acos(cosAngle);
    engine::Vector3 dir;
    // Parallel directions have a zero cross product and so no axis; only the length changes.
    if (angle < 1e-5f) {
        dir = a;
    } else {
        // Opposite directions have no shortest arc: turn about any axis square to them.
        engine::Vector3 axis = glm::cross(a, b);
        if (glm::length(axis) < 1e-6f) {
            axis = glm::cross(
                a, std::abs(a.x) < 0.9f ? engine::Vector3(1, 0, 0) : engine::Vector3(0, 1, 0));
        }
        dir = engine::AngleAxis(glm::degrees(angle * s), axis) * a;
    }
    return dir * (la + (lb - la) * s);
}

void ObjectRotate::Reflect(engine::TypeBuilder<ObjectRotate>& type) {
    type.Field("endAngles", &ObjectRotate::endAngles);
    type.Field("speed", &ObjectRotate::speed);
}

ENGINE_REGISTER_TYPE(ObjectRotate)
