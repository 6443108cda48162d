/*
 * Animates one local position axis or the local rotation of an object over time. The functions in
 * Tweens call Add, which records the start pose in a pooled entry and returns an index and
 * generation as the handle. Advance then steps the entries once a frame, easing progress through
 * Evaluate and writing it with Apply. A finished, killed or orphaned entry goes through Free,
 * after which its old handles do nothing.
 */
#include "platform/core/tween.h"

#include <cmath>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace engine {

// Progress outside 0 to 1 is clamped, so an overshooting last step lands on the end value.
// InOutSine maps 0.25 to about 0.146 and 0.5 to 0.5.
float Evaluate(Ease ease, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InOutSine:
            return 0.5f - 0.5f * std::cos(glm::pi<float>() * t);
    }
    return t;
}

Tween TweenSystem::Add(Transform& target, Kind kind, float to, Vector3 axis, float duration) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[index];
    // The generation must survive the reset: back at 1, it would match the handle of the slot's
    // first tween again.
    uint32_t generation = e.generation;
    e = Entry{};
    e.generation = generation;
    e.used = true;
    e.target = &target.gameObject();
    e.kind = kind;
    e.to = to;
    e.axis = axis;
    e.duration = duration;
    e.createdFrame = Time::frameCount();
    const Vector3& p = target.localPosition();
    e.from = kind == Kind::LocalX ? p.x : kind == Kind::LocalY ? p.y : p.z;
    e.startRotation = target.localRotation();
    ++active_;
    return Tween(index, generation);
}

void TweenSystem::Apply(Entry& e, float eased) {
    Transform& t = e.target->transform();
    if (e.kind == Kind::RotateLocal) {
        // Computed from the start rotation each time, so steps do not accumulate error: 90 degrees
        // at eased 0.5 is a 45 degree turn.
        t.SetLocalRotation(e.startRotation * AngleAxis(e.to * eased, e.axis));
        return;
    }
    // Reads the present position and replaces one axis, so tweens on different axes can run on one
    // object together.
    Vector3 p = t.localPosition();
    float v = e.from + (e.to - e.from) * eased;
    if (e.kind == Kind::LocalX) p.x = v;
    if (e.kind == Kind::LocalY) p.y = v;
    if (e.kind == Kind::LocalZ) p.z = v;
    t.SetLocalPosition(p);
}

// The entry must be in use; freeing it twice would list the slot twice and give it to two tweens.
void TweenSystem::Free(uint32_t index) {
    Entry& e = entries_[index];
    e.used = false;
    e.onComplete = nullptr;
    e.generation++;
    free_.push_back(index);
    --active_;
}

void TweenSystem::Advance(float dt, uint64_t frame) {
    // Index loop: completions may add tweens (and grow the pool) while this runs.
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (!entries_[i].used) continue;
        Entry& e = entries_[i];
        // `linked` tells a tween that had no link from one whose link has been destroyed.
        if (!e.target || (e.linked && !e.link)) {
            Free(static_cast<uint32_t>(i));
            continue;
        }
        if (e.createdFrame >= frame) continue;  // made during this frame: starts with the next
        e.elapsed += dt;
        // A duration of 0 finishes on the first step.
        float t = e.duration > 0 ? e.elapsed / e.duration : 1.0f;
        Apply(e, Evaluate(e.ease, t));
        if (t >= 1) {
            // Moved out and freed before the call, because the callback may add a tween that
            // reuses this slot or grows the pool.
            std::function<void()> done = std::move(e.onComplete);
            Free(static_cast<uint32_t>(i));
            if (done) done();
        }
    }
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (IsActive()) World::Current().tweens().entries_[index_].onComplete = std::move(fn);
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    if (IsActive()) World::Current().tweens().entries_[index_].ease = ease;
    return *this;
}
Tween& Tween::SetLink(Component& owner) {
    if (IsActive()) {
        auto& e = World::Current().tweens().entries_[index_];
        e.link = &owner;
        e.linked = true;
    }
    return *this;
}
// A default handle has generation 0 and entries start at 1, so it reads as inactive.
bool Tween::IsActive() const {
    World* w = World::CurrentOrNull();
    if (!w) return false;
    const auto& entries = w->tweens().entries_;
    return index_ < entries.size() && entries[index_].used &&
           entries[index_].generation == generation_;
}
void Tween::Kill() {
    if (IsActive()) World::Current().tweens().Free(index_);
}

namespace Tweens {
// Starting a tween needs a current world, which World::Current asserts; the handle methods check
// IsActive first and do nothing without one.
Tween MoveLocalX(Transform& target, float to, float duration) {
    return World::Current().tweens().Add(target, TweenSystem::Kind::LocalX, to, {}, duration);
}
Tween MoveLocalY(Transform& target, float to, float duration) {
    return World::Current().tweens().Add(target, TweenSystem::Kind::LocalY, to, {}, duration);
}
Tween MoveLocalZ(Transform& target, float to, float duration) {
    return World::Current().tweens().Add(target, TweenSystem::Kind::LocalZ, to, {}, duration);
}
Tween RotateLocal(Transform& target, Vector3 localAxis, float degrees, float duration) {
    // The angle travels in `to`, as an amount to turn and not a final rotation.
    return World::Current().tweens().Add(target, TweenSystem::Kind::RotateLocal, degrees, localAxis,
                                         duration);
}
}  // namespace Tweens

}  // namespace engine
