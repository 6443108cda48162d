// haptics.h — short vibrations for what the player should feel: being caught, a noise that
// carries to the one who hunts. Off in the settings, nothing plays; no device, nothing plays
// either, but each pulse is still counted (tests and headless runs read pulseCount()).
#pragma once

#include <memory>

#include "platform/core/facility.h"
#include "platform/haptics/haptics_device.h"

namespace engine {

class World;

class Haptics : public Facility {
public:
    struct Pulse {
        float strength;
        float seconds;
    };

    explicit Haptics(World&) {}
    ~Haptics() override;

    void UseDevice(std::unique_ptr<HapticsDevice> device) { device_ = std::move(device); }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }

    // Plays one pulse (strength clamped to 0..1) when vibration is on.
    void Play(float strength, float seconds);
    int pulseCount() const { return pulseCount_; }
    Pulse lastPulse() const { return last_; }

private:
    std::unique_ptr<HapticsDevice> device_;
    bool enabled_ = true;
    int pulseCount_ = 0;
    Pulse last_{0, 0};
};

}  // namespace engine
