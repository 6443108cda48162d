// sight_sensor.h — eyes: a cone of view from the object's position along its forward (-Z),
// `fieldOfView` degrees wide (the full angle, the same every way round the axis) and `range`
// metres deep, that reports the objects it can see, nearest first:
//   detectedLayers   objects on these layers, and with a tagFilter only those carrying one of its
//                    tags, are looked for
//   blockingLayers   colliders on these layers hide what is behind them (walls, floors, doors);
//                    triggers never do, nor does the target itself
//   lookHeights      where on a target the lines of sight end: fractions of each of its
//                    colliders' height along the collider's own up axis, from its bottom (0) to
//                    its top (1); by default a head (0.9) and a chest (0.6)
// A target is seen when one of its look points lies in the cone and nothing blocking stands
// between the eye and that point: a player whose head shows over a counter is seen, and so is one
// whose chest shows under a low beam; one hidden at both heights is not. The sensor's own object
// and its descendants are never seen.
//
// Cost: one sphere query of the broadphase (filtered by detectedLayers, so the walls around do
// not come back), then per candidate collider a cheap cone test of each look point and a ray only
// for the points inside the cone, stopping at the first clear one. A cone test on the object's
// position alone was the cheaper alternative, but it loses a tall target's head at close range
// and sees a target whose origin is in view while its body is behind cover.
//
// It remembers when it last saw anything: LostSightFor(s) answers whether nothing has been in
// sight for s seconds of scaled time (true before the first sighting), so a behaviour tree can
// give up a chase some time after the last sighting rather than after a fixed time.
//   { "type": "SightSensor", "range": 12, "fieldOfView": 90, "detectedLayers": [8],
//     "blockingLayers": [0, 10, 20], "tagFilter": ["Player"],
//     "onDetection": [ { "target": "Enemy", "component": "EnemyAi", "method": "Chase" } ] }
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/physics/raycast_hit.h"
#include "platform/sensors/sensor.h"

namespace engine {

class Collider;

class SightSensor : public Sensor {
public:
    float range = 12;
    float fieldOfView = 90;
    uint32_t blockingLayers = kAllLayers;
    std::vector<std::string> tagFilter;
    std::vector<float> lookHeights{0.9f, 0.6f};

    // Seconds of scaled time since something was last in sight; infinite before the first.
    double SecondsSinceSeen() const;
    bool LostSightFor(float seconds) const;

    void Pulse(PhysicsWorld& physics) override;
    static void Reflect(TypeBuilder<SightSensor>& type);

private:
    bool PassesTagFilter(const GameObject& go) const;
    bool SeesCollider(PhysicsWorld& physics, const Collider& collider, const Vector3& eye,
                      const Vector3& forward, float cosHalfAngle);
    bool ClearLine(PhysicsWorld& physics, const Vector3& eye, const Vector3& point,
                   const GameObject& target);

    bool everSeen_ = false;
    double lastSeen_ = 0;
    std::vector<Collider*> colliders_;
    std::vector<RaycastHit> hits_;
    std::vector<std::pair<float, GameObject*>> seen_;
    std::vector<GameObject*> next_;
};

}  // namespace engine
