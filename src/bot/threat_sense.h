// threat_sense.h — what the bot knows of Morvane: what a player could see, hear and learn. It
// sees Morvane when nothing solid (a wall, a closed door) stands between their eyes within sight
// range, hears its steps close by, knows a chase when Morvane runs at it, and knows its round
// (the patrol points, in order, as a watching player learns them). From its walk and its round
// it foresees where Morvane will be and which way it will look, every 3 m of the next 40; the
// bot moves only when that walk will not see its way, and hides where it will not look.
//
// Places to go are the rooms' middles and corners (from the floors of the level). Rejected, as
// weighed: a fixed list of hiding spots (it would not follow the level) and the enemy's own
// sensors (the bot would know what no player knows).
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine
class EnemyAi;

namespace bot {

class BotBody;

class ThreatSense {
public:
    // Reads the enemy and the rooms of the running scene.
    void Attach(engine::World& world);

    // This frame's view of the enemy from the bot's eyes.
    void Update(BotBody& body);
    bool present() const { return enemy_.Get() != nullptr; }
    bool sees() const { return sees_; }
    bool hears() const { return hears_; }
    bool chasing() const { return chasing_; }
    // Whether Morvane, where it stands or where its walk takes it next, has a
    // clear line to a player standing at `feet`.
    bool CouldSee(const engine::Vector3& feet, float range = 13) const;
    float distance() const { return distance_; }
    engine::Vector3 position() const;
    // Close enough and aware enough to run from.
    bool danger() const;

    // The refuge to run to now, or false when there is none: when `chased`, the place that
    // puts most walls and metres between the bot and Morvane; otherwise the one that stays
    // longest out of the sight of Morvane's walk ahead.
    bool Refuge(BotBody& body, engine::Vector3& out, bool chased);
    // Whether the bot can walk to `goal` and stay there `dwell` seconds without coming into
    // Morvane's sight or hearing, as far as its walk can be foreseen.
    bool RouteSafe(BotBody& body, const engine::Vector3& goal, float dwell);
    // Whether Morvane will see or hear a player standing at `feet` in the next `seconds`.
    bool SeenSoon(const engine::Vector3& feet, float seconds) const;

private:
    // The length of Morvane's walk to `to` over the navmesh.
    float EnemyWalk(const engine::Vector3& to) const;
    // Whether the way runs through a door that is locked (it rattles, a player learns).
    bool BehindLockedDoor(const std::vector<engine::Vector3>& corners) const;
    float Horizon() const;  // seconds of Morvane's walk the bot foresees
    // The seconds until Morvane's walk ahead sees or hears a player at `feet`; kNever past it.
    float FirstSeen(const engine::Vector3& feet) const;
    // RouteSafe along a path already found (its corners, the bot's feet first).
    bool SafeAlong(const std::vector<engine::Vector3>& corners, float dwell) const;
    // Whether Morvane at step `step` of its walk ahead, looking the way it goes, sees `feet`.
    bool SeesFrom(size_t step, const engine::Vector3& feet, float range) const;
    bool CouldSeeFrom(const engine::Vector3& at, const engine::Vector3& feet, float range) const;
    bool LineOfSight(const engine::Vector3& from, const engine::Vector3& to) const;

    engine::World* world_ = nullptr;
    engine::Ref<EnemyAi> enemy_;
    std::vector<engine::Vector3> rooms_;
    std::vector<engine::Vector3> round_;  // Morvane's patrol points, in order
    std::vector<engine::Vector3> ahead_;  // every kStep metres of its walk, now first
    std::vector<engine::Vector3> gaze_;   // the way it looks there (zero: all round)
    float pace_ =
        1.6f;  // its walking speed now  // where Morvane stands now and will stand shortly
    bool sees_ = false, hears_ = false, chasing_ = false, facing_ = false;
    float distance_ = 1e9f;
};

}  // namespace bot
