// bot_body.h — the bot's hands and feet: it turns the view, walks navmesh paths, opens the doors
// in its way and uses what it looks at, all by feeding the input queue that the keys and the
// touch controls feed (move axis, look degrees, the use key). It never moves the player itself.
//
// Each frame the planner asks for one thing (walk to, use, stand still); the body answers
// whether it is done. Paths are searched again every half second and whenever the goal moves,
// so a door that opened or a capture that sent the player back is taken in its stride.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class GameObject;
class Transform;
class RaySensor;
class World;
}  // namespace engine
class Door;

namespace bot {

class BotBody {
public:
    // Reads the player rig of the running scene; false when there is none.
    bool Attach(engine::World& world);
    void Detach();

    // Walks towards `target` along the navmesh; true once within `near` metres (horizontally).
    bool WalkTo(const engine::Vector3& target, float near);
    // Walks up to `object`, looks at `aim` and uses it; true on the frame the use key goes down.
    bool Use(engine::GameObject& object, const engine::Vector3& aim);
    // Stops walking (the view keeps its direction).
    void Halt();
    // Turns the view towards `point`; true when it looks at it within a few degrees.
    bool LookAt(const engine::Vector3& point);
    // Feeds this frame's move axis and look degrees. Call once per frame, last.
    void Flush();

    engine::Vector3 feet() const;
    engine::Vector3 eye() const;
    bool PathTo(const engine::Vector3& target, std::vector<engine::Vector3>& corners);

private:
    bool InReach(const engine::Vector3& aim) const;
    engine::RaySensor* ViewRay() const;
    bool LooksAt(const engine::GameObject& object) const;
    // Nothing usable but `object` under the view: a use would use it alone.
    bool OnlyUsable(const engine::GameObject& object) const;
    // A closed door close ahead on the way to the next corner, or null.
    Door* DoorInTheWay(const engine::Vector3& towards) const;
    bool OpenDoor(Door& door);
    void Steer(const engine::Vector3& corner);
    void Unstick();

    engine::World* world_ = nullptr;
    engine::Ref<engine::GameObject> player_;
    engine::Ref<engine::GameObject> head_;
    engine::Ref<engine::GameObject> viewRay_;

    engine::Vector2 move_{0, 0};
    engine::Vector2 look_{0, 0};
    std::vector<engine::Vector3> path_;
    engine::Vector3 pathGoal_{1e9f, 0, 0};
    uint64_t pathFrame_ = 0;
    uint64_t lastUseFrame_ = 0;
    // Stuck detection: where the player stood when it last made progress.
    engine::Vector3 progressAt_{0, 0, 0};
    uint64_t progressFrame_ = 0;
    uint64_t unstickUntil_ = 0;
    float unstickSide_ = 1;
    uint64_t doorWaitUntil_ = 0;
};

}  // namespace bot
