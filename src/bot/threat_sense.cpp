#include "bot/threat_sense.h"

#include <algorithm>

#include "bot/bot_body.h"
#include "enemy/enemy_ai.h"
#include "interaction/door.h"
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
constexpr float kHearingRange = 6;  // footsteps
constexpr int kFloorLayer = 20;
constexpr int kUsableLayer = 10;
constexpr float kEnemyEyeHeight = 1.7f;

float SegmentDistance(const engine::Vector3& p, const engine::Vector3& a, const engine::Vector3& b) {
    engine::Vector2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
    float len2 = glm::dot(ab, ab);
    float t = len2 > 1e-6f ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(ap - ab * t);
}
}  // namespace

void ThreatSense::Attach(engine::World& world) {
    world_ = &world;
    enemy_ = world.FindFirstObjectByType<EnemyAi>();
    // The rooms are the floors of the level: their middles are the places to run to.
    rooms_.clear();
    for (engine::Collider* c : world.FindObjectsByType<engine::Collider>())
        if (c->gameObject().layer() == kFloorLayer && !c->isTrigger)
            rooms_.push_back(c->transform().position());
}

engine::Vector3 ThreatSense::position() const {
    EnemyAi* e = enemy_.Get();
    return e ? e->transform().position() : engine::Vector3(1e9f);
}

bool ThreatSense::LineOfSight(engine::World& world, const engine::Vector3& from,
                              const engine::Vector3& to) const {
    engine::Vector3 d = to - from;
    float length = glm::length(d);
    if (length < 1e-3f) return true;
    static thread_local std::vector<engine::RaycastHit> hits;
    uint32_t mask = (1u << 0) | (1u << kFloorLayer) | (1u << kUsableLayer);
    world.GetFacility<engine::PhysicsWorld>().RaycastAll(from, d / length, length, mask, hits);
    for (const engine::RaycastHit& hit : hits) {
        if (!hit.gameObject) continue;
        int layer = hit.gameObject->layer();
        if (layer != kUsableLayer || hit.gameObject->GetComponent<Door>()) return false;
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
            LineOfSight(*world_, body.eye(), at + engine::Vector3(0, kEnemyEyeHeight, 0));
    // A chase is plain to a player: the figure runs at you and says so.
    chasing_ = e->currentState == EnemyAi::BehaviorType::Chase && (sees_ || hears_);
    // Where it will be in a moment, as its walk shows: now, then every 3 m of the way it is
    // walking, 15 m ahead at most.
    ahead_.clear();
    ahead_.push_back(at);
    if (auto* agent = e->GetComponent<engine::NavAgent>(); agent && agent->hasPath()) {
        std::vector<engine::Vector3> corners;
        if (world_->GetFacility<engine::Navigation>().FindPath(at, agent->destination(), corners)) {
            float walked = 0, next = 3;
            for (size_t i = 1; i < corners.size() && next <= 15; ++i) {
                float len = glm::distance(corners[i - 1], corners[i]);
                while (next <= walked + len && next <= 15) {
                    ahead_.push_back(glm::mix(corners[i - 1], corners[i], (next - walked) / len));
                    next += 3;
                }
                walked += len;
            }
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
    return LineOfSight(*world_, feet + engine::Vector3(0, 1.6f, 0),
                       at + engine::Vector3(0, kEnemyEyeHeight, 0));
}

bool ThreatSense::CouldSee(const engine::Vector3& feet, float range) const {
    if (!present()) return false;
    for (const engine::Vector3& at : ahead_)
        if (CouldSeeFrom(at, feet, range)) return true;
    return false;
}

bool ThreatSense::danger() const {
    // Coming this way in plain sight: time to slip out of its sight, before it sees back.
    return chasing_ || (sees_ && facing_ && distance_ < 12) || (sees_ && distance_ < 6) ||
           (hears_ && distance_ < 3.5f);
}

bool ThreatSense::PathPassesNear(BotBody& body, const engine::Vector3& target, float margin) {
    if (!present()) return false;
    std::vector<engine::Vector3> corners;
    if (!body.PathTo(target, corners)) return false;
    engine::Vector3 enemy = position();
    for (size_t i = 1; i < corners.size(); ++i)
        if (SegmentDistance(enemy, corners[i - 1], corners[i]) < margin) return true;
    return false;
}

float ThreatSense::EnemyWalk(const engine::Vector3& to) const {
    std::vector<engine::Vector3> corners;
    auto& nav = world_->GetFacility<engine::Navigation>();
    if (!nav.FindPath(position(), to, corners)) return 1e6f;
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

bool ThreatSense::WayAheadInSight(BotBody& body, const engine::Vector3& target, float ahead) {
    if (!present()) return false;
    std::vector<engine::Vector3> corners;
    if (!body.PathTo(target, corners)) return false;
    float walked = 0;
    for (size_t i = 1; i < corners.size() && walked < ahead; ++i) {
        float len = glm::distance(corners[i - 1], corners[i]);
        for (float t = 0; t < len && walked + t < ahead; t += 1.0f)
            if (CouldSee(glm::mix(corners[i - 1], corners[i], t / len))) return true;
        walked += len;
    }
    return false;
}

bool ThreatSense::Refuge(BotBody& body, engine::Vector3& out) {
    float best = -1e9f;
    bool found = false;
    for (const engine::Vector3& room : rooms_) {
        float walk = body.PathLength(room);
        if (walk > 1e5f) continue;
        if (PathPassesNear(body, room, 2.5f)) continue;
        // The lead the bot would have there over Morvane, and how far Morvane has to come.
        float theirs = EnemyWalk(room);
        if (theirs < 6) continue;
        // Out of its sight counts for a lot: the chase gives up a few seconds after losing you.
        // Far is no cover on a straight corridor: a chase closes in. Any clear line counts.
        constexpr float kAnyRange = 60;
        bool hidden = !CouldSee(room, kAnyRange);
        // And so does the way there: every stretch of it in Morvane's sight.
        std::vector<engine::Vector3> corners;
        body.PathTo(room, corners);
        int exposed = 0, samples = 0;
        for (size_t i = 1; i < corners.size(); ++i) {
            float len = glm::distance(corners[i - 1], corners[i]);
            for (float t = 0; t < len; t += 2.0f, ++samples)
                exposed += CouldSee(glm::mix(corners[i - 1], corners[i], t / len), kAnyRange);
        }
        float exposure = samples ? float(exposed) / float(samples) : 0.0f;
        float score = (theirs - walk) + 0.5f * theirs + (hidden ? 10.0f : 0.0f) - 20 * exposure;
        if (score > best) {
            best = score;
            out = room;
            found = true;
        }
    }
    return found;
}

}  // namespace bot
