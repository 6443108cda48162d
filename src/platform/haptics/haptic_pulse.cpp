/*
 * Passes the component's strength and seconds to the world's Haptics facility when Play is called,
 * and registers both fields and Play by name.
 */
#include "platform/haptics/haptic_pulse.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/haptics/haptics.h"

namespace engine {

void HapticPulse::Play() {
    gameObject().world().GetFacility<Haptics>().Play(strength, seconds);
}

void HapticPulse::Reflect(TypeBuilder<HapticPulse>& type) {
    type.Field("strength", &HapticPulse::strength).Range(0, 1);
    type.Field("seconds", &HapticPulse::seconds).Range(0.01, 5);
    type.Method("Play", &HapticPulse::Play);
}

ENGINE_REGISTER_TYPE(HapticPulse)

}  // namespace engine
