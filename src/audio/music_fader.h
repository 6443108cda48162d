// music_fader.h — fades the volume of the music on its object up to maxVolume (Play) or down to
// minVolume (Stop) in steps, ten a second of game time; never starts or stops the music itself.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioSource;
}

namespace Audio {

class MusicFader : public engine::Component {
public:
    float minVolume = 0;
    float maxVolume = 0;
    float decreaseVolumeRate = 0.1f;
    float increaseVolumeRate = 0.1f;
    engine::Ref<engine::AudioSource> audioSource;  // filled when the scene starts

    void Play();
    void Stop();
    void InstantStop();
    float CurrentVolume() const { return currentVolume; }

    static void Reflect(engine::TypeBuilder<MusicFader>& type);

private:
    void Start() override;
    engine::Sequence FadeIn();
    engine::Sequence FadeOut();
    void SetSourceVolume(float v);

    float currentVolume = 0;
    float initialIncreaseRate = 0.1f;
};

}  // namespace Audio
