// haptic_pulse.h — one vibration for content to play: a cutscene's signal, a behaviour tree's
// action or a button binds Play(); the player's settings can turn all of them off.
//   { "type": "HapticPulse", "strength": 1, "seconds": 0.6 }
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class HapticPulse : public Component {
public:
    float strength = 1;  // 0..1
    float seconds = 0.3f;

    void Play();
    static void Reflect(TypeBuilder<HapticPulse>& type);
};

}  // namespace engine
