// sdl_haptics_device.h — vibration through SDL: a phone's vibrator (SDL lists it as a haptic
// device) or the first pad or joystick that rumbles.
#pragma once

#include <memory>

#include "platform/haptics/haptics_device.h"

struct _SDL_Haptic;

namespace engine {

class SdlHapticsDevice : public HapticsDevice {
public:
    // The first device that can rumble; null when there is none (most desktops).
    static std::unique_ptr<SdlHapticsDevice> Open();
    ~SdlHapticsDevice() override;
    void Rumble(float strength, float seconds) override;

private:
    explicit SdlHapticsDevice(_SDL_Haptic* haptic) : haptic_(haptic) {}
    _SDL_Haptic* haptic_;
};

}  // namespace engine
