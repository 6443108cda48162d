#include "platform/sensors/sight_sensor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace engine {

namespace {
// The height of a collider along its own up axis, in its object's units.
float ShapeHeight(const Collider::Shape& shape) {
    switch (shape.kind) {
        case Collider::Shape::Kind::Box:
            return shape.size.y;
        case Collider::Shape::Kind::Sphere:
            return 2 * shape.size.x;
        case Collider::Shape::Kind::Capsule:
            return std::max(shape.size.y, 2 * shape.size.x);
    }
    return 0;
}
}  // namespace

bool SightSensor::PassesTagFilter(const GameObject& go) const {
    if (tagFilter.empty()) return true;
    for (const std::string& tag : tagFilter)
        if (go.CompareTag(tag)) return true;
    return false;
}

double SightSensor::SecondsSinceSeen() const {
    if (!everSeen_) return std::numeric_limits<double>::infinity();
    return gameObject().world().time().time - lastSeen_;
}

bool SightSensor::LostSightFor(float seconds) const {
    return detections().empty() && SecondsSinceSeen() >= seconds - TimeState::kDueSlack;
}

bool SightSensor::ClearLine(PhysicsWorld& physics, const Vector3& eye, const Vector3& point,
                            const GameObject& target) {
    Vector3 d = point - eye;
    float distance = glm::length(d);
    if (distance < 1e-4f) return true;
    // Nearest first: the first hit that is the target (or part of it) means a clear line, the
    // first blocker means cover, and the ray goes no further. Others on the target's layer are
    // looked past.
    physics.RaycastUntil(eye, d / distance, distance, blockingLayers | LayerBit(target.layer()),
                         blockingLayers, hits_,
                         /*includeTriggers=*/false, &transform());
    for (const RaycastHit& hit : hits_) {
        const GameObject& go = *hit.gameObject;
        if (&go == &target || go.transform().IsChildOf(target.transform())) return true;
        if (LayerInMask(go.layer(), blockingLayers)) return false;
    }
    return true;  // the point is on the target's surface with nothing before it
}

bool SightSensor::SeesCollider(PhysicsWorld& physics, const Collider& collider, const Vector3& eye,
                               const Vector3& forward, float cosHalfAngle) {
    Collider::Shape shape = collider.shape();
    float height = ShapeHeight(shape);
    const Transform& t = collider.transform();
    for (float f : lookHeights) {
        Vector3 point = t.TransformPoint(shape.center + Vector3(0, (f - 0.5f) * height, 0));
        Vector3 d = point - eye;
        float distance = glm::length(d);
        if (distance > range) continue;
        if (distance > 1e-4f && glm::dot(d, forward) < cosHalfAngle * distance) continue;
        if (ClearLine(physics, eye, point, collider.gameObject())) return true;
    }
    return false;
}

void SightSensor::Pulse(PhysicsWorld& physics) {
    Transform& t = transform();
    Vector3 eye = t.position();
    Vector3 forward = t.forward();
    float cosHalfAngle = std::cos(glm::radians(std::clamp(fieldOfView, 0.0f, 360.0f) * 0.5f));
    seen_.clear();
    if (range > 0 && fieldOfView > 0) {
        // The sphere is the broadphase's cheap cut; the cone and the rays come after.
        physics.OverlapSphere(eye, range, detectedLayers, colliders_, /*includeTriggers=*/false,
                              &t);
        for (Collider* c : colliders_) {
            GameObject& go = c->gameObject();
            if (!PassesTagFilter(go)) continue;
            bool known = std::any_of(seen_.begin(), seen_.end(),
                                     [&go](const auto& s) { return s.second == &go; });
            if (known || !SeesCollider(physics, *c, eye, forward, cosHalfAngle)) continue;
            Vector3 d = go.transform().position() - eye;
            seen_.emplace_back(glm::dot(d, d), &go);
        }
    }
    std::sort(seen_.begin(), seen_.end());
    next_.clear();
    for (const auto& [distance, go] : seen_) next_.push_back(go);
    if (!next_.empty()) {
        everSeen_ = true;
        lastSeen_ = gameObject().world().time().time;
    }
    Commit(next_);
}

void SightSensor::Reflect(TypeBuilder<SightSensor>& type) {
    // The base may not have registered itself yet (static initialisation order).
    TypeRegistry::Register<Sensor>("engine::Sensor");
    type.Inherit<Sensor>();
    type.Field("range", &SightSensor::range).Range(0, 10000);
    type.Field("fieldOfView", &SightSensor::fieldOfView).Range(0, 360);
    type.Field("blockingLayers", &SightSensor::blockingLayers);
    type.Field("tagFilter", &SightSensor::tagFilter);
    type.Field("lookHeights", &SightSensor::lookHeights);
    type.Method("LostSightFor", &SightSensor::LostSightFor);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::SightSensor)
