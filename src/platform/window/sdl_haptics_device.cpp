/*
 * Opens the first haptic device that passes both SDL's rumble check and its rumble set-up, and
 * keeps it, with one initialisation of the haptic subsystem, until destruction.
 */
#include "platform/window/sdl_haptics_device.h"

#include <SDL.h>

#include <cmath>

namespace engine {

std::unique_ptr<SdlHapticsDevice> SdlHapticsDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (!haptic) continue;
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0)
            return std::unique_ptr<SdlHapticsDevice>(new SdlHapticsDevice(haptic));
        SDL_HapticClose(haptic);
    }
    // Balances the initialisation above: no object was made whose destructor would do it.
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    return nullptr;
}

SdlHapticsDevice::~SdlHapticsDevice() {
    SDL_HapticClose(haptic_);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHapticsDevice::Rumble(float strength, float seconds) {
    // SDL counts in whole milliseconds, so 0.25 s plays for 250.
    SDL_HapticRumblePlay(haptic_, strength, static_cast<Uint32>(std::lround(seconds * 1000)));
}

}  // namespace engine
