/*
 * Requests made during a frame pile up in move_ and look_, and Flush hands them to the input and
 * clears both, so a later call in the same frame replaces what an earlier one set. WalkTo is the
 * core: it keeps a list of path corners, gives way to timed manoeuvres (sidestepping when stuck,
 * backing off from a door), and otherwise steers at the next corner. Use builds on it, walking to
 * a standing point before aiming and pressing. Attach has to succeed before the rest does anything
 * useful, and the timers count world frames, not seconds.
 */
#include "bot/bot_body.h"

#include <algorithm>
#include <cmath>

#include "bot/flat_geometry.h"
#include "game/player_manager.h"
#include "interaction/door.h"
#include "interaction/i_interactable.h"
#include "interaction/item.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/world.h"
#include "platform/navigation/navigation.h"
#include "platform/player/camera_look.h"
#include "platform/sensors/ray_sensor.h"

namespace bot {
namespace {
constexpr float kTurnPerFrame = 9;       // degrees: a quick but human flick of the thumb
constexpr float kCornerReached = 0.35f;  // metres
constexpr float kReach = 1.9f;           // the view ray is 2.2 m; stay well inside it
constexpr uint64_t kRepathFrames = 30;
constexpr uint64_t kStuckFrames = 60;
// Shared by doors and objects through lastUseFrame_: after a press on frame 100 the next can come
// on frame 121 at the earliest.
constexpr uint64_t kUseCooldownFrames = 20;

// Result lies in [-180, 180), so a turn goes the short way round: 350 becomes -10. fmod keeps the
// sign of its input, hence the extra 360 for negatives: -200 gives -20, then 340, then 160.
float Wrap180(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

// The yaw that looks along `d` (the view looks along -Z, positive yaw turns left).
float YawOf(const engine::Vector3& d) {
    return glm::degrees(std::atan2(-d.x, -d.z));
}

}  // namespace

bool BotBody::Attach(engine::World& world) {
    world_ = &world;
    PlayerManager* pm = PlayerManager::Instance();
    engine::GameObject* rig = pm ? pm->player.Get() : nullptr;
    if (!rig) return false;
    // The same rig keeps its path and timers, so attaching repeatedly does not disturb a walk
    // under way.
    if (player_.Get() == rig) return true;
    player_ = rig;
    engine::Transform* head = rig->transform().GetChild(0);
    head_ = head ? &head->gameObject() : nullptr;
    engine::RaySensor* ray = rig->GetComponentInChildren<engine::RaySensor>();
    viewRay_ = ray ? &ray->gameObject() : nullptr;
    path_.clear();
    // A goal this far off differs from any real target, which makes the next WalkTo search for a
    // path at once.
    pathGoal_ = {1e9f, 0, 0};
    progressFrame_ = world.time().frameCount;
    return head_ && viewRay_;
}

void BotBody::Detach() {
    player_ = nullptr;
    head_ = nullptr;
    viewRay_ = nullptr;
    path_.clear();
}

engine::Vector3 BotBody::feet() const {
    engine::GameObject* p = player_.Get();
    // The capsule's centre sits 0.9 m over the floor.
    return p ? p->transform().position() - engine::Vector3(0, 0.9f, 0) : engine::Vector3(0);
}

engine::Vector3 BotBody::eye() const {
    engine::GameObject* h = head_.Get();
    return h ? h->transform().position() : feet();
}

bool BotBody::PathTo(const engine::Vector3& target, std::vector<engine::Vector3>& corners) {
    auto& nav = world_->GetFacility<engine::Navigation>();
    return nav.FindPath(feet(), target, corners);
}

// The answer judges the error before this frame's turn is applied. A turn is capped per frame, so
// 90 degrees takes ten frames.
bool BotBody::LookAt(const engine::Vector3& point) {
    engine::GameObject* p = player_.Get();
    auto* look = p ? p->GetComponent<engine::CameraLook>() : nullptr;
    if (!look) return false;
    engine::Vector3 to = point - eye();
    float flat = glm::length(engine::Vector2(to.x, to.z));
    // Almost straight above or below, the direction has no meaningful yaw, so the heading is held
    // instead of spinning.
    float yawError = flat > 0.05f ? Wrap180(YawOf(to) - YawOf(p->transform().forward())) : 0;
    float pitchError = glm::degrees(std::atan2(to.y, std::max(flat, 0.05f))) - look->pitch();
    // Yaw grows to the left while the look axis grows to the right, hence the minus sign.
    look_.x = std::clamp(-yawError, -kTurnPerFrame, kTurnPerFrame);
    look_.y = std::clamp(pitchError, -kTurnPerFrame, kTurnPerFrame);
    return std::abs(yawError) < 4 && std::abs(pitchError) < 4;
}

engine::RaySensor* BotBody::ViewRay() const {
    engine::GameObject* ray = viewRay_.Get();
    return ray ? ray->GetComponent<engine::RaySensor>() : nullptr;
}

bool BotBody::LooksAt(const engine::GameObject& object) const {
    engine::RaySensor* sensor = ViewRay();
    if (!sensor) return false;
    for (const auto& seen : sensor->detections())
        if (seen.Get() == &object) return true;
    return false;
}

// Also true when the ray detects nothing, so Use pairs it with LooksAt.
bool BotBody::OnlyUsable(const engine::GameObject& object) const {
    engine::RaySensor* sensor = ViewRay();
    if (!sensor) return false;
    for (const auto& seen : sensor->detections())
        if (seen.Get() && seen.Get() != &object &&
            seen.Get()->GetComponent<Interfaces::IInteractable>())
            return false;
    return true;
}

bool BotBody::InReach(const engine::Vector3& aim) const {
    return glm::distance(eye(), aim) < kReach && Flat(eye(), aim) < 1.5f;
}

void BotBody::Halt() {
    move_ = {0, 0};
}

// Needs a live player, which WalkTo has checked. The point looked at is raised to eye height, so
// the view levels out while walking.
void BotBody::Steer(const engine::Vector3& corner) {
    engine::GameObject* p = player_.Get();
    engine::Vector3 to = corner - feet();
    float yawError = Wrap180(YawOf(to) - YawOf(p->transform().forward()));
    LookAt({corner.x, eye().y, corner.z});
    float a = std::abs(yawError);
    // Slows for bends so the bot does not cut wide into a wall: at 40 degrees off it creeps at
    // 0.35, at 80 it turns on the spot.
    move_ = {0, a < 30 ? 1.0f : a < 70 ? 0.35f : 0.0f};
    // Loose things on the floor are stepped round, not kicked: one that falls again is a noise.
    engine::Vector3 at = feet(), ahead = p->transform().forward();
    // The tiny offset keeps normalize from dividing by zero when the view has no horizontal part.
    engine::Vector2 fwd =
        glm::normalize(engine::Vector2(ahead.x, ahead.z) + engine::Vector2(1e-6f, 0));
    engine::Vector2 right(-fwd.y, fwd.x);
    for (Item* item : world_->FindObjectsByType<Item>()) {
        engine::Vector3 d3 = item->transform().position() - at;
        if (d3.y > 0.6f) continue;  // on a table or a shelf
        engine::Vector2 d(d3.x, d3.z);
        float along = glm::dot(d, fwd), side = glm::dot(d, right);
        if (along > 0 && along < 1.3f && std::abs(side) < 0.55f && glm::length(d) > 0.05f) {
            move_.x = side > 0 ? -0.8f : 0.8f;
            move_.y = std::min(move_.y, 0.5f);
        }
    }
}

void BotBody::Unstick() {
    const uint64_t now = world_->time().frameCount;
    // Sides alternate, so if one sidestep fails the next tries the other way.
    unstickSide_ = -unstickSide_;
    unstickUntil_ = now + 25;
    progressFrame_ = now;
    pathFrame_ = 0;  // search again once free
}

Door* BotBody::DoorInTheWay(const engine::Vector3& towards) const {
    engine::Vector3 at = feet();
    for (Door* door : world_->FindObjectsByType<Door>()) {
        if (door->isLocked) continue;
        engine::Transform* hinge = door->transform().parent();
        if (!hinge) continue;
        engine::Quaternion q = hinge->localRotation();
        // A rotation's angle is twice the arccosine of w. The absolute value treats q and -q as
        // the same rotation, and the cap at 1 keeps rounding from producing NaN. A w of about
        // 0.9945 is the 12 degree limit.
        float swung = glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(q.w))));
        if (swung > 12) continue;  // standing open, whatever its flag says
        engine::Vector3 leaf = door->transform().position();
        if (Flat(leaf, at) > 1.8f) continue;
        // Only the stretch to the next corner is tested, so a door beside the route but off that
        // line is left alone.
        if (SegmentDistance(leaf, at, towards) < 0.8f) return door;
    }
    return nullptr;
}

bool BotBody::OpenDoor(Door& door) {
    const uint64_t now = world_->time().frameCount;
    Halt();
    if (now < doorWaitUntil_) {
        move_ = {0, -0.5f};  // out of the leaf's swing
        return false;
    }
    LookAt(door.transform().position());
    if (LooksAt(door.gameObject()) && now - lastUseFrame_ > kUseCooldownFrames) {
        world_->input().QueuePress(engine::KeyCode::Mouse0);
        lastUseFrame_ = now;
        // For these 70 frames WalkTo backs away too, giving the leaf room to swing before the path
        // is resumed.
        doorWaitUntil_ = now + 70;
        return true;
    }
    // Too close to see it whole: a step back.
    if (Flat(door.transform().position(), feet()) < 0.6f) move_ = {0, -0.6f};
    return false;
}

bool BotBody::WalkTo(const engine::Vector3& target, float near) {
    if (!player_) return false;
    const uint64_t now = world_->time().frameCount;
    engine::Vector3 at = feet();
    if (Flat(at, target) < near) {
        Halt();
        return true;
    }
    if (now < unstickUntil_) {
        move_ = {unstickSide_, -0.4f};
        return false;
    }
    if (now < doorWaitUntil_) {
        move_ = {0, -0.5f};
        return false;
    }
    if (now - pathFrame_ >= kRepathFrames || Flat(target, pathGoal_) > 0.3f) {
        pathFrame_ = now;
        pathGoal_ = target;
        path_.clear();
        // The first corner is the bot's own position, so it is dropped. With no path the list
        // stays empty and the bot heads straight for the target.
        if (PathTo(target, path_) && !path_.empty()) path_.erase(path_.begin());
    }
    while (!path_.empty() && Flat(path_.front(), at) < kCornerReached &&
           (path_.size() > 1 || Flat(at, target) < near))
        path_.erase(path_.begin());
    engine::Vector3 next = path_.empty() ? target : path_.front();
    if (Door* door = DoorInTheWay(next)) {
        OpenDoor(*door);
        // Time spent at a door does not count as being stuck.
        progressFrame_ = now;
        return false;
    }
    Steer(next);
    // Progress means 0.3 m from the last marked spot, not mere motion, so jittering against a wall
    // still runs the clock out.
    if (glm::distance(at, progressAt_) > 0.3f) {
        progressAt_ = at;
        progressFrame_ = now;
    } else if (now - progressFrame_ > kStuckFrames) {
        Unstick();
    }
    return false;
}

bool BotBody::Use(engine::GameObject& object, const engine::Vector3& aim) {
    if (!player_) return false;
    const uint64_t now = world_->time().frameCount;
    engine::Vector3 stand = aim;
    // The aim is dropped to floor level, as a slot or key high on a wall could be too far from the
    // navmesh to sample.
    engine::Vector3 ground{aim.x, feet().y, aim.z};
    world_->GetFacility<engine::Navigation>().SamplePosition(ground, 1.5f, stand);
    // Square in front of it, where the navmesh comes nearest: seen at a slant, the view ray
    // would pass through a neighbour too (a row of drums or keys) and use both.
    if (!InReach(aim) || Flat(feet(), stand) > 0.35f) {
        // Walking ends within 0.2 m but restarts only beyond 0.35 m, so small drifts do not set
        // the bot shuffling.
        WalkTo(stand, 0.2f);
        return false;
    }
    Halt();
    bool aimed = LookAt(aim);
    if (LooksAt(object) && OnlyUsable(object) && now - lastUseFrame_ > kUseCooldownFrames) {
        world_->input().QueuePress(engine::KeyCode::Mouse0);
        lastUseFrame_ = now;
        return true;
    }
    // Aimed but the view ray does not reach it: a step closer, onto the navmesh point nearest it.
    if (aimed && Flat(feet(), stand) > 0.15f) {
        WalkTo(stand, 0.15f);
        // Comes after WalkTo on purpose: it replaces the look towards the path corner, keeping the
        // view on the object during the step.
        LookAt(aim);
    }
    return false;
}

void BotBody::Flush() {
    if (!world_) return;
    engine::InputState& input = world_->input();
    input.SetMoveAxis(move_);
    float sensitivity = 1;
    if (engine::GameObject* p = player_.Get())
        if (auto* look = p->GetComponent<engine::CameraLook>())
            sensitivity = look->sensitivity > 0 ? look->sensitivity : 1;
    // Dividing cancels the player's sensitivity setting: 9 degrees at sensitivity 2 is fed as 4.5.
    if (look_.x != 0 || look_.y != 0) input.AddLookDelta(look_ / sensitivity);
    look_ = {0, 0};
    // Without a new request next frame, the axis goes back to zero and the bot stands still.
    move_ = {0, 0};
}

}  // namespace bot
