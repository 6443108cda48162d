// flat_geometry.h — distances on the floor plan (x and z), which is all the bot's walking and
// watching need: heights are the navmesh's business.
#pragma once

#include <algorithm>

#include "platform/core/math.h"

namespace bot {

inline float Flat(const engine::Vector3& a, const engine::Vector3& b) {
    return glm::length(engine::Vector2(a.x - b.x, a.z - b.z));
}

// From `p` to the segment a-b.
inline float SegmentDistance(const engine::Vector3& p, const engine::Vector3& a,
                             const engine::Vector3& b) {
    engine::Vector2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
    float len2 = glm::dot(ab, ab);
    float t = len2 > 1e-6f ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(ap - ab * t);
}

}  // namespace bot
