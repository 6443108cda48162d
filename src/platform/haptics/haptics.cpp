/*
 * Counts and records each accepted pulse, then passes it to the device when there is one.
 */
#include "platform/haptics/haptics.h"

#include <algorithm>

namespace engine {

Haptics::~Haptics() = default;

void Haptics::Play(float strength, float seconds) {
    // Written as a negated test so that NaN is refused along with zero and negative lengths.
    if (!enabled_ || !(seconds > 0)) return;
    strength = std::clamp(strength, 0.0f, 1.0f);
    ++pulseCount_;
    last_ = {strength, seconds};
    if (device_) device_->Rumble(strength, seconds);
}

}  // namespace engine
