/*
 * Forwards a component's calls to its game object and that object's world, which run the sequences
 * and delayed calls; gameObject_ is followed unchecked, so it must be set before any of these
 * calls.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    // Setting the same value again stops here, so the world hears only of real changes.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (gameObject_->inScene_ && !destroyed_) gameObject_->world().OnEnabledChanged(*this);
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    World& w = gameObject_->world();
    // The caller gets an empty handle. enabled_ is not tested, so a disabled component on an
    // active object gets past this check.
    if (destroyed_ || !gameObject_->activeInHierarchy()) return {};  // nothing to run it on
    return w.sequences().Start(*this, std::move(sequence), w.time().frameCount, w.time().time);
}

void Component::StopSequence(SequenceHandle& handle) {
    gameObject_->world().sequences().Stop(handle);
    // Clears the caller's own handle, so it no longer names the stopped sequence.
    handle = {};
}

void Component::StopAllSequences() {
    gameObject_->world().sequences().StopAll(*this);
}

void Component::Invoke(std::function<void()> fn, float seconds) {
    gameObject_->world().Invoke(*this, std::move(fn), seconds);
}

void Component::CancelInvokes() {
    gameObject_->world().CancelInvokes(*this);
}

}  // namespace engine
