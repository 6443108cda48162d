// nav_agent.h — walks its object along Detour paths of the scene's navmesh. Kinematic: it sets
// the transform itself each frame (frame step 6), at `speed` along the path, turning towards
// where it goes at `angularSpeed`, and keeps its object `baseOffset` above the mesh. It stops
// `stoppingDistance` short of the destination. Disabled, it stands still and keeps its
// destination; SearchPath() looks for a new path from where it stands now.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class GameObject;

class NavAgent : public Component {
public:
    float speed = 3.5f;        // metres per second
    float angularSpeed = 360;  // degrees per second
    float stoppingDistance = 0;
    float baseOffset = 0;  // height of the object above the navmesh

    // Sets the destination and searches the path now; false when no path starts or ends near.
    bool SetDestination(Vector3 target);
    // The same towards an object's position (for bindings to waypoints).
    bool SetDestinationObject(GameObject* target);
    // Searches the path to the destination again from where the agent stands.
    bool SearchPath();
    void ResetPath();
    // For bindings: a walk, a run (the path goes on at the new speed).
    void SetSpeed(float metresPerSecond) { speed = metresPerSecond; }
    // Puts the agent at `position` at once (snapped to the navmesh), dropping its path; the
    // animators on it and below count no distance for the jump.
    void Warp(Vector3 position);

    bool hasPath() const { return hasPath_; }
    // Along the path still to walk; 0 without a path (the path ends where the agent stops).
    float remainingDistance() const;
    // Arrived within stoppingDistance (true without a path).
    bool HasArrived() { return !hasPath_ || remainingDistance() <= stoppingDistance; }
    // What the agent moved this frame, per second.
    Vector3 velocity() const { return velocity_; }
    Vector3 destination() const { return destination_; }

    static void Reflect(TypeBuilder<NavAgent>& type);

private:
    void Start() override;
    void OnDisable() override;
    void Update() override;
    Vector3 FootPosition() const;

    std::vector<Vector3> corners_;  // the path's corners still ahead
    Vector3 destination_{0, 0, 0};
    Vector3 velocity_{0, 0, 0};
    bool hasDestination_ = false;
    bool hasPath_ = false;
};

}  // namespace engine
