/*
 * Keeps gameplay's parameters under hashed ids and raises events on timed or distance cycles.
 * Enabled animators register with AnimatorSystem, whose Advance runs them first and the skinned
 * figures after, so a figure reads cycle progress that is already this frame's. Events can enable
 * or disable components in the middle of that pass, and the two lists are handled so that its
 * indices stay valid.
 */
#include "platform/animation/animator.h"

#include <algorithm>

#include "platform/animation/animator_system.h"
#include "platform/animation/skinned_animator.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace engine {

int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    // The unsigned char keeps bytes above 127 from being sign-extended, and the unsigned product
    // wraps at 32 bits by definition.
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h);
}

bool Animator::ConsumeTrigger(int id) {
    auto it = values_.find(id);
    if (it == values_.end() || it->second == 0) return false;
    it->second = 0;
    return true;
}

void Animator::Awake() {
    // Advance looks parameters up by this id alone, so it must be hashed before the first frame.
    for (AnimationCycle& e : events) e.parameterId = StringToHash(e.parameter);
    for (const AnimatorParameter& p : parameters) SetFloat(StringToHash(p.name), p.value);
}

void Animator::ResetTravel() {
    lastPosition_ = transform().position();
}

void Animator::OnEnable() {
    // Starts the distance afresh, so movement while disabled counts for no cycle.
    lastPosition_ = transform().position();
    gameObject().world().GetFacility<AnimatorSystem>().Add(*this);
}

void Animator::OnDisable() {
    if (AnimatorSystem* s = gameObject().world().FindFacility<AnimatorSystem>()) s->Remove(*this);
}

void Animator::Advance(float dt) {
    Vector3 position = transform().position();
    float moved = glm::length(position - lastPosition_);
    // Updated before the cycles are looked at: distance covered while a cycle is paused is
    // dropped, not made up later.
    lastPosition_ = position;
    for (AnimationCycle& e : events) {
        if (Get(e.parameterId) <= e.above) continue;  // the cycle pauses where it is
        if (e.everySeconds > 0) {
            e.seconds += dt;
            while (e.seconds >= e.everySeconds) {
                e.seconds -= e.everySeconds;
                e.onEvent();
            }
        }
        if (e.everyMetres > 0) {
            e.metres += moved;
            // A long frame can raise several events, and the remainder carries over: with 0.8 m a
            // step, 0.7 m counted and 1.0 m moved, 1.7 m gives two events and leaves 0.1 m.
            while (e.metres >= e.everyMetres) {
                e.metres -= e.everyMetres;
                e.onEvent();
            }
        }
    }
}

void AnimationCycle::Reflect(TypeBuilder<AnimationCycle>& type) {
    type.Field("parameter", &AnimationCycle::parameter);
    type.Field("above", &AnimationCycle::above);
    type.Field("everySeconds", &AnimationCycle::everySeconds).Range(0, 1e6);
    type.Field("everyMetres", &AnimationCycle::everyMetres).Range(0, 1e6);
    type.Field("onEvent", &AnimationCycle::onEvent);
}

void AnimatorParameter::Reflect(TypeBuilder<AnimatorParameter>& type) {
    type.Field("name", &AnimatorParameter::name);
    type.Field("value", &AnimatorParameter::value);
}

void Animator::Reflect(TypeBuilder<Animator>& type) {
    type.Field("events", &Animator::events);
    type.Field("parameters", &Animator::parameters);
    type.Method("SetBool", &Animator::SetBoolByName);
    type.Method("SetFloat", &Animator::SetFloatByName);
    type.Method("SetTrigger", &Animator::SetTriggerByName);
    type.Method("ResetTravel", &Animator::ResetTravel);
}

void AnimatorSystem::Add(Animator& animator) {
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end())
        animators_.push_back(&animator);
}

void AnimatorSystem::Remove(Animator& animator) {
    auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) return;
    // Erasing during Advance would shift later entries under its index and leave its fixed count
    // past the end, so the slot is only emptied here and swept away afterwards.
    if (advancing_)
        *it = nullptr;
    else
        animators_.erase(it);
}

void AnimatorSystem::Add(SkinnedAnimator& figure) {
    if (std::find(figures_.begin(), figures_.end(), &figure) == figures_.end())
        figures_.push_back(&figure);
}

void AnimatorSystem::Remove(SkinnedAnimator& figure) {
    auto it = std::find(figures_.begin(), figures_.end(), &figure);
    if (it == figures_.end()) return;
    if (advancing_)
        *it = nullptr;
    else
        figures_.erase(it);
}

void AnimatorSystem::Advance(float dt, float) {
    advancing_ = true;
    // An event may add animators; those wait for the next frame.
    for (size_t i = 0, n = animators_.size(); i < n; ++i)
        if (Animator* a = animators_[i]) a->Advance(dt);
    // This count is taken after the animators have run, so a figure added by one of their events
    // is still advanced this frame.
    for (size_t i = 0, n = figures_.size(); i < n; ++i)
        if (SkinnedAnimator* f = figures_[i]) f->Advance(dt);
    advancing_ = false;
    std::erase(animators_, nullptr);
    std::erase(figures_, nullptr);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::AnimationCycle)
ENGINE_REGISTER_TYPE(engine::AnimatorParameter)
ENGINE_REGISTER_TYPE(engine::Animator)
