// audio_source.h — plays sounds from an object. The main clip (`clip`) is started by Play (or on
// enable with playOnAwake), stopped, paused and resumed; PlayOneShot layers further clips over
// it on voices of their own, which play out untouched by later Play/Stop/Pause of the main clip.
// Every voice of the source follows the object's position each frame (spatialBlend >= 0.5:
// positioned and attenuated by distance; below: straight to both ears; OpenAL has no partial
// blend) and its current volume, so SetVolume (or writing `volume`) acts on what plays now.
// Disabling the source, deactivating or destroying its object stops all of its voices.
//
//   { "type": "AudioSource", "clip": "sounds/lamp_buzz.ogg", "volume": 0.6, "loop": true,
//     "playOnAwake": true, "spatialBlend": 1, "minDistance": 1, "maxDistance": 12,
//     "rolloffMode": "Linear" }
#pragma once

#include <memory>

#include "platform/audio/audio_system.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class AudioClip;

template <>
struct EnumNames<AudioRolloff> {
    static constexpr const char* names[] = {"Inverse", "Linear"};
};

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;  // the main clip; a change takes effect at the next Play
    float volume = 1;                 // 0..1
    bool loop = false;                // main clip only; one-shots never loop
    bool playOnAwake = true;          // Play whenever the source becomes enabled and active
    float spatialBlend = 1;           // 0 straight (2D), 1 positioned at the object (3D)
    float minDistance = 1;            // full level up to here, then falls as minDistance/distance
    float maxDistance = 500;          // stops falling here; Linear: falls to nothing here
    AudioRolloff rolloffMode = AudioRolloff::Inverse;  // see AudioRolloff
    bool ignorePause = false;  // keeps playing through AudioSystem::PauseAll (menu sounds)

    ~AudioSource() override;
    static void Reflect(TypeBuilder<AudioSource>& type);

    // Restarts the main clip from its beginning. Warns and does nothing on an inactive or
    // disabled source or without a clip.
    void Play();
    void Stop();   // the main clip; one-shots play out
    void Pause();  // the main clip
    void UnPause();
    // True while the main clip sounds or is held by PauseAll; false once stopped, played out
    // or paused with Pause().
    bool isPlaying() const;
    bool isPaused() const;
    // True while anything of this source sounds: the main clip or any one-shot (a voice that must
    // not talk over itself asks this).
    bool isSounding() const;
    // Stops the main clip and every one-shot of this source at once.
    void StopAll();
    // Seconds into the main clip (0 when it is not playing).
    float playbackTime() const;

    // Plays `clip` once over whatever the source plays, at volume × volumeScale. Voices come from
    // the system's fixed pool; with none free the oldest one-shot is cut.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
    // Clamped to 0..1; applies at once to the main clip and the one-shots playing.
    void SetVolume(float value);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    AudioSystem& System();
    bool CanPlay(const char* what, const AudioClip* which) const;

    AudioSystem* system_ = nullptr;  // set on first use; the world keeps it past every object
    VoiceHandle main_;
};

}  // namespace engine
