#include "bot/threat_sense.h"

#include <algorithm>

#include "bot/bot_body.h"
#include "bot/flat_geometry.h"
#include "enemy/enemy_ai.h"
#include "interaction/door.h"
#include "interaction/layers.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/navigation/nav_agent.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_hit.h"

namespace bot {
namespace {
constexpr float kSightRange = 14;   // metres a player makes out a figure in the dim halls
constexpr float kItsSight = 13;     // metres Morvane is taken to make out a player (12, and some)
constexpr float kHearingRange = 6;  // footsteps
constexpr float kEnemyEyeHeight = 1.7f;
constexpr float kForesight = 40;  // metres of Morvane's walk ahead the bot keeps in mind
constexpr float kStep = 3;        // metres between the points of that walk
constexpr float kBotPace = 2.2f;  // the player's walk, metres per second
constexpr float kSlack = 2.5f;    // seconds either side of a meeting that still count
constexpr float kGazeCos = 0.5f;  // cos 60 degrees
constexpr float kNever = 1e9f;    // seconds: not within what the bot foresees

}  // namespace

void ThreatSense::Attach(engine::World& world) {
    world_ = &world;
    enemy_ = world.FindFirstObjectByType<EnemyAi>();
    rooms_.clear();
    // Its round, as a player learns it by watching: the patrol points in order.
    round_.clear();
    if (engine::GameObject* points = world.Find("Morvane Waypoints"))
        for (engine::Transform* point : points->transform().children())
            round_.push_back(point->position());
    // The rooms are the floors of the level: their middles and their corners (a metre in from
    // the walls, where a doorway does not look) are the places to run to.
    for (engine::Collider* c : world.FindObjectsByType<engine::Collider>()) {
        if (c->gameObject().layer() != Layers::kFloor || c->isTrigger) continue;
        engine::Vector3 middle = c->transform().position();
        engine::Vector3 half = c->transform().lossyScale() * 0.5f - engine::Vector3(1, 0, 1);
        rooms_.push_back(middle);
        if (half.x <= 0 || half.z <= 0) continue;
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                rooms_.push_back(middle + engine::Vector3(sx * half.x, 0, sz * half.z));
    }
}

engine::Vector3 ThreatSense::position() const {
    EnemyAi* e = enemy_.Get();
    return e ? e->transform().position() : engine::Vector3(1e9f);
}

bool ThreatSense::LineOfSight(const engine::Vector3& from, const engine::Vector3& to) const {
    engine::Vector3 d = to - from;
    float length = glm::length(d);
    if (length < 1e-3f) return true;
    static thread_local std::vector<engine::RaycastHit> hits;
    // Walls and floors block; on the usable layer only doors do. Past the first wall nothing
    // can open the view again.
    uint32_t walls = (1u << 0) | (1u << Layers::kFloor);
    uint32_t mask = walls | (1u << Layers::kUsable);
    world_->GetFacility<engine::PhysicsWorld>().RaycastUntil(from, d / length, length, mask, walls,
                                                             hits);
    for (const engine::RaycastHit& hit : hits) {
        if (!hit.gameObject) continue;
        int layer = hit.gameObject->layer();
        if (layer != Layers::kUsable || hit.gameObject->GetComponent<Door>()) return false;
    }
    return true;
}

void ThreatSense::Update(BotBody& body) {
    EnemyAi* e = enemy_.Get();
    sees_ = hears_ = chasing_ = false;
    distance_ = 1e9f;
    if (!e || !world_ || !e->gameObject().activeInHierarchy()) return;
    engine::Vector3 at = e->transform().position();
    distance_ = glm::distance(at, body.feet());
    hears_ = distance_ < kHearingRange;
    sees_ = distance_ < kSightRange &&
            LineOfSight(body.eye(), at + engine::Vector3(0, kEnemyEyeHeight, 0));
    // A chase is plain to a player: the figure runs at you and says so.
    chasing_ = e->currentState == EnemyAi::BehaviorType::Chase && (sees_ || hears_);
    // Where it will be in a moment, as its walk shows: now, then every 3 m of the way it is
    // walking, and on along its round when it walks to one of its patrol points.
    ahead_.clear();
    gaze_.clear();
    ahead_.push_back(at);
    // Standing still it looks round (a pause on its round, a search).
    auto* walker = e->GetComponent<engine::NavAgent>();
    bool moving = walker && glm::length(walker->velocity()) > 0.3f;
    gaze_.push_back(moving ? e->transform().forward() : engine::Vector3(0));
    pace_ = 1.6f;
    if (walker) {
        pace_ = std::max(walker->speed, 0.5f);
        // On its way somewhere, or standing at a point of its round: the round goes on from there.
        std::vector<engine::Vector3> stops;
        engine::Vector3 along = walker->hasPath() ? walker->destination() : at;
        if (walker->hasPath()) stops.push_back(along);
        for (size_t i = 0; i < round_.size(); ++i)
            if (glm::distance(round_[i], along) < (walker->hasPath() ? 0.6f : 1.0f)) {
                for (size_t k = 1; k <= 3; ++k) stops.push_back(round_[(i + k) % round_.size()]);
                break;
            }
        auto& nav = world_->GetFacility<engine::Navigation>();
        std::vector<engine::Vector3> corners;
        engine::Vector3 from = at;
        float walked = 0, next = kStep;
        for (const engine::Vector3& stop : stops) {
            if (!nav.FindPath(from, stop, corners)) break;
            for (size_t i = 1; i < corners.size() && next <= kForesight; ++i) {
                float len = glm::distance(corners[i - 1], corners[i]);
                while (next <= walked + len && next <= kForesight) {
                    float t = (next - walked) / len;
                    ahead_.push_back(glm::mix(corners[i - 1], corners[i], t));
                    // It looks where it walks, and all round where it stops.
                    bool stopping = i + 1 == corners.size() && (1 - t) * len < kStep;
                    gaze_.push_back(stopping ? engine::Vector3(0)
                                             : (corners[i] - corners[i - 1]) / len);
                    next += kStep;
                }
                walked += len;
            }
            from = stop;
        }
    }
    // Which way it looks is plain too: towards the bot, within the width of a gaze.
    engine::Vector3 f = e->transform().forward(), to = body.feet() - at;
    float flat = glm::length(engine::Vector2(to.x, to.z));
    facing_ = flat > 1e-3f && (f.x * to.x + f.z * to.z) / flat > 0.4f;
}

bool ThreatSense::CouldSeeFrom(const engine::Vector3& at, const engine::Vector3& feet,
                               float range) const {
    if (glm::distance(at, feet) > range) return false;
    return LineOfSight(feet + engine::Vector3(0, 1.6f, 0),
                       at + engine::Vector3(0, kEnemyEyeHeight, 0));
}

bool ThreatSense::SeesFrom(size_t step, const engine::Vector3& feet, float range) const {
    const engine::Vector3& at = ahead_[step];
    const engine::Vector3& gaze = gaze_[step];
    engine::Vector2 to(feet.x - at.x, feet.z - at.z), g(gaze.x, gaze.z);
    float far = glm::length(to), wide = glm::length(g);
    // Its eyes take in about 90 degrees; a little more for the turn of its head.
    if (far > 1 && wide > 0.1f && glm::dot(to, g) / (far * wide) < kGazeCos) return false;
    return CouldSeeFrom(at, feet, range);
}

bool ThreatSense::CouldSee(const engine::Vector3& feet, float range) const {
    if (!present()) return false;
    for (size_t k = 0; k < ahead_.size(); ++k)
        if (SeesFrom(k, feet, range)) return true;
    return false;
}

bool ThreatSense::danger() const {
    // Coming this way in plain sight: time to slip out of its sight, before it sees back.
    return chasing_ || (sees_ && facing_ && distance_ < 12) || (sees_ && distance_ < 6) ||
           (hears_ && distance_ < 3.5f);
}

float ThreatSense::EnemyWalk(const engine::Vector3& to) const {
    std::vector<engine::Vector3> corners;
    auto& nav = world_->GetFacility<engine::Navigation>();
    if (!nav.FindPath(position(), to, corners)) return 1e6f;
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

bool ThreatSense::RouteSafe(BotBody& body, const engine::Vector3& goal, float dwell) {
    std::vector<engine::Vector3> corners;
    return !present() || !body.PathTo(goal, corners) || SafeAlong(corners, dwell);
}

bool ThreatSense::SafeAlong(const std::vector<engine::Vector3>& corners, float dwell) const {
    if (!present()) return true;
    // Where the bot will be and when, every 1.5 m of its walk, then standing at the goal.
    struct Moment {
        engine::Vector3 at;
        float from, to;
    };
    std::vector<Moment> plan;
    float walked = 0;
    for (size_t i = 1; i < corners.size(); ++i) {
        float len = glm::distance(corners[i - 1], corners[i]);
        for (float t = 0; t < len; t += 1.5f) {
            float when = (walked + t) / kBotPace;
            plan.push_back({glm::mix(corners[i - 1], corners[i], t / len), when, when});
        }
        walked += len;
    }
    float arrive = walked / kBotPace;
    plan.push_back({corners.back(), arrive, arrive + dwell});
    // Each against where Morvane's walk will have taken it by then.
    for (const Moment& m : plan)
        for (size_t k = 0; k < ahead_.size(); ++k) {
            float when = float(k) * kStep / pace_;
            if (when < m.from - kSlack || when > m.to + kSlack) continue;
            if (glm::distance(ahead_[k], m.at) < 4 || SeesFrom(k, m.at, kItsSight)) return false;
        }
    // Past what the bot can foresee Morvane may be anywhere: only short errands count as safe.
    return arrive + dwell < Horizon() + kSlack || distance_ > 20;
}

float ThreatSense::FirstSeen(const engine::Vector3& feet) const {
    for (size_t k = 0; k < ahead_.size(); ++k)
        if (glm::distance(ahead_[k], feet) < 4 || SeesFrom(k, feet, kItsSight))
            return float(k) * kStep / pace_;
    return kNever;
}

bool ThreatSense::SeenSoon(const engine::Vector3& feet, float seconds) const {
    return FirstSeen(feet) <= seconds;
}

float ThreatSense::Horizon() const {
    return ahead_.empty() ? 0.0f : float(ahead_.size() - 1) * kStep / pace_;
}

bool ThreatSense::Refuge(BotBody& body, engine::Vector3& out, bool chased) {
    // Far is no cover on a straight corridor: a chase closes in. Any clear line counts.
    constexpr float kAnyRange = 60;
    float best = -1e9f;
    bool found = false;
    std::vector<engine::Vector3> corners;
    for (const engine::Vector3& room : rooms_) {
        if (!body.PathTo(room, corners) ||
            glm::distance(engine::Vector2(corners.back().x, corners.back().z),
                          engine::Vector2(room.x, room.z)) > 0.6f)
            continue;
        if (BehindLockedDoor(corners)) continue;
        float walk = 0;
        float closest = 1e9f;  // how near the way there passes Morvane
        for (size_t i = 1; i < corners.size(); ++i) {
            walk += glm::distance(corners[i - 1], corners[i]);
            closest = std::min(closest, SegmentDistance(position(), corners[i - 1], corners[i]));
        }
        float passesIt = closest < 2.5f ? 25.0f : 0.0f;
        float score;
        if (chased) {
            // Every stretch of the way there in Morvane's sight counts against it.
            int exposed = 0, samples = 0;
            for (size_t i = 1; i < corners.size(); ++i) {
                float len = glm::distance(corners[i - 1], corners[i]);
                for (float t = 0; t < len; t += 2.0f, ++samples)
                    exposed += CouldSee(glm::mix(corners[i - 1], corners[i], t / len), kAnyRange);
            }
            float exposure = samples ? float(exposed) / float(samples) : 0.0f;
            // The lead the bot would have there over Morvane, and how far Morvane has to come.
            float theirs = EnemyWalk(room);
            // Out of its sight counts for a lot: the chase gives up a few seconds after losing you.
            bool hidden = !CouldSee(room, kAnyRange);
            // Where its walk is taking it is no refuge.
            float toItsWay = 1e9f;
            for (const engine::Vector3& p : ahead_)
                toItsWay = std::min(toItsWay, glm::distance(p, room));
            score = (theirs - walk) + 0.5f * theirs + (hidden ? 10.0f : 0.0f) - 40 * exposure -
                    passesIt - (toItsWay < 6 ? 15.0f : 0.0f);
        } else {
            // Waiting for it to pass: what counts is how long the place stays out of its sight.
            float seen = std::min(FirstSeen(room), Horizon());
            bool reachable = SafeAlong(corners, 0);
            score = 3 * seen - walk / kBotPace - (reachable ? 0.0f : 40.0f) - passesIt;
        }
        if (score > best) {
            best = score;
            out = room;
            found = true;
        }
    }
    return found;
}

bool ThreatSense::BehindLockedDoor(const std::vector<engine::Vector3>& corners) const {
    for (Door* door : world_->FindObjectsByType<Door>()) {
        if (!door->isLocked) continue;
        engine::Vector3 leaf = door->transform().position();
        for (size_t i = 1; i < corners.size(); ++i)
            if (SegmentDistance(leaf, corners[i - 1], corners[i]) < 0.6f) return true;
    }
    return false;
}

}  // namespace bot
