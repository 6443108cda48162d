/*
 * Builds the list of objects around the sensor from a sphere query on the physics world. Pulse
 * filters the colliders by tag, sorts their objects by distance, drops repeats and hands the
 * result to the base class's Commit, which works out the events.
 */
#include "platform/sensors/range_sensor.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace engine {

bool RangeSensor::PassesTagFilter(const GameObject& go) const {
    if (tagFilter.empty()) return true;
    for (const std::string& tag : tagFilter)
        if (go.CompareTag(tag)) return true;
    return false;
}

void RangeSensor::Pulse(PhysicsWorld& physics) {
    Transform& t = transform();
    Vector3 center = t.position();
    candidates_.clear();
    if (radius > 0) {
        physics.OverlapSphere(center, radius, detectedLayers, colliders_, includeTriggers, &t);
        for (Collider* c : colliders_) {
            GameObject& go = c->gameObject();
            if (!PassesTagFilter(go)) continue;
            // The squared distance sorts the same as the distance and needs no root: an offset of
            // (3, 0, 4) is stored as 25.
            Vector3 d = go.transform().position() - center;
            candidates_.emplace_back(glm::dot(d, d), &go);
        }
    }
    // Nearest first; the colliders of one object share its distance, so repeats end up adjacent.
    std::sort(candidates_.begin(), candidates_.end());
    next_.clear();
    // Pairs with equal distance are ordered by pointer, so two objects equally far away cannot
    // interleave as A, B, A, and comparing with the last entry is enough.
    for (const auto& [distance, go] : candidates_)
        if (next_.empty() || next_.back() != go) next_.push_back(go);
    Commit(next_);
}

void RangeSensor::Reflect(TypeBuilder<RangeSensor>& type) {
    // The base may not have registered itself yet (static initialisation order).
    TypeRegistry::Register<Sensor>("engine::Sensor");
    type.Inherit<Sensor>();
    type.Field("radius", &RangeSensor::radius).Range(0, 10000);
    type.Field("tagFilter", &RangeSensor::tagFilter);
    type.Field("includeTriggers", &RangeSensor::includeTriggers);
    type.Method("SetRadius", &RangeSensor::SetRadius);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::RangeSensor)
