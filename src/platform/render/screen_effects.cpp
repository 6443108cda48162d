/*
 * Runs a sting's fade: a component's Play hands strength and length to the world's ScreenEffects
 * facility, Advance counts elapsed time up to that length, and the level is worked out on demand
 * from the two.
 */
#include "platform/render/screen_effects.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/screen_sting.h"

namespace engine {

void ScreenEffects::Sting(float strength, float seconds) {
    strength = std::clamp(strength, 0.0f, 1.0f);
    // Measured against the level left now, not the starting strength: a sting of 1 half over
    // stands at 0.25, so 0.3 replaces it.
    if (strength <= 0 || seconds <= 0 || strength < sting()) return;
    strength_ = strength;
    seconds_ = seconds;
    elapsed_ = 0;
}

float ScreenEffects::sting() const {
    if (seconds_ <= 0 || elapsed_ >= seconds_) return 0;
    const float left = 1 - elapsed_ / seconds_;
    return strength_ * left * left;
}

void ScreenEffects::Advance(float, float unscaledDt) {
    if (seconds_ > 0) elapsed_ = std::min(elapsed_ + std::max(unscaledDt, 0.0f), seconds_);
}

void ScreenSting::Play() {
    gameObject().world().GetFacility<ScreenEffects>().Sting(strength, seconds);
}

void ScreenSting::Reflect(TypeBuilder<ScreenSting>& type) {
    type.Field("strength", &ScreenSting::strength).Range(0, 1);
    type.Field("seconds", &ScreenSting::seconds).Range(0.05, 5);
    type.Method("Play", &ScreenSting::Play);
}

ENGINE_REGISTER_TYPE(ScreenSting)

}  // namespace engine
