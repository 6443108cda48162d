// sound.h — one named entry of the sound registry: the name it is played by, its clip and
// volume, and the audio source the registry made for it.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace Audio {

struct Sound {
    std::string soundName;
    std::shared_ptr<engine::AudioClip> clip;
    float volume = 1.0f;
    engine::Ref<engine::AudioSource> audioSource;  // made by the registry, never set in scenes

    static void Reflect(engine::TypeBuilder<Sound>& type);
};

}  // namespace Audio
