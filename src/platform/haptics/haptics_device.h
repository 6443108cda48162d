// haptics_device.h — what can vibrate: a phone's vibrator or a pad's rumble (SDL's haptics in
// the window layer), the browser's vibration on the web. None at all is fine: Haptics then only
// counts what it would have played.
#pragma once

namespace engine {

class HapticsDevice {
public:
    virtual ~HapticsDevice() = default;
    // Vibrates at `strength` (0..1) for `seconds`, over whatever plays.
    virtual void Rumble(float strength, float seconds) = 0;
};

}  // namespace engine
