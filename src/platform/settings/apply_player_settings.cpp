/*
 * Hands the settings to the world's input and to the facilities for sound, captions, haptics,
 * screen effects and touch controls, one plain assignment or setter each, in a single pass that
 * keeps no state of its own.
 */
#include "platform/settings/apply_player_settings.h"

#include "platform/audio/audio_system.h"
#include "platform/audio/captions.h"
#include "platform/core/world.h"
#include "platform/haptics/haptics.h"
#include "platform/render/screen_effects.h"
#include "platform/ui/touch_controls.h"

namespace engine {

// Nothing is clamped here. Parse and Step work to the field ranges, but settings filled in
// directly arrive as they are.
void ApplyPlayerSettings(World& world, const PlayerSettings& settings) {
    InputState& input = world.input();
    input.touchLookScale = settings.lookSensitivityTouch;
    input.mouseLookScale = settings.lookSensitivityMouse;
    input.invertLook = settings.invertLook;

    AudioSystem& audio = world.GetFacility<AudioSystem>();
    // Master and channel volumes go in separately, not multiplied together.
    audio.SetVolume(settings.masterVolume);
    audio.SetChannelVolume(AudioChannel::Music, settings.musicVolume);
    audio.SetChannelVolume(AudioChannel::Effects, settings.effectsVolume);
    audio.SetChannelVolume(AudioChannel::Voice, settings.voiceVolume);

    Captions& captions = world.GetFacility<Captions>();
    captions.SetEnabled(settings.captions);
    captions.textScale = settings.captionSize;

    world.GetFacility<Haptics>().SetEnabled(settings.haptics);
    world.GetFacility<ScreenEffects>().brightness = settings.brightness;

    TouchControls& touch = world.GetFacility<TouchControls>();
    touch.sizeScale = settings.touchControlsSize;
    touch.opacity = settings.touchControlsOpacity;
    touch.leftHanded = settings.leftHanded;
}

}  // namespace engine
