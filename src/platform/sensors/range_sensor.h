// range_sensor.h — a sphere of `radius` around the object: reports the objects whose colliders
// overlap it (triggers included unless includeTriggers is off), on detectedLayers and, when
// tagFilter is not empty, tagged with one of its tags. Nearest object position first. The
// sensor's own object and its descendants are never detected. A radius of 0 senses nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/sensors/sensor.h"

namespace engine {

class Collider;

class RangeSensor : public Sensor {
public:
    float radius = 1;
    std::vector<std::string> tagFilter;
    bool includeTriggers = true;

    float Radius() const { return radius; }
    void SetRadius(float r) { radius = r; }

    void Pulse(PhysicsWorld& physics) override;
    static void Reflect(TypeBuilder<RangeSensor>& type);

private:
    bool PassesTagFilter(const GameObject& go) const;

    std::vector<Collider*> colliders_;
    std::vector<std::pair<float, GameObject*>> candidates_;
    std::vector<GameObject*> next_;
};

}  // namespace engine
