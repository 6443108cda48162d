// audio_manager.h — the sound registry: named sounds the level designer lists in the scene.
// Gameplay plays them by name, on the source the registry made for the entry or as a one-shot on
// an audio source of its own. An unknown name logs a warning and plays nothing.
#pragma once

#include <string>
#include <vector>

#include "audio/sound.h"
#include "platform/core/component.h"

namespace Audio {

class AudioManager : public engine::Component {
public:
    std::vector<Sound> sounds;

    static AudioManager* Instance() { return instance_.Get(); }

    // Restarts the entry's clip on its own source, at the entry's volume.
    void Play(const std::string& name);
    // Starts the entry's clip on its own source unless it is playing; volume untouched.
    void PlayLoop(const std::string& name);
    // As Play, but only when the entry's source is not playing; the flag is ignored.
    void Play(const std::string& name, bool dummyBool);
    // Stops the entry's own source if it plays.
    void Stop(const std::string& name);
    // The entry's clip as a one-shot on the caller's source, which keeps the entry's volume.
    void Play(const std::string& name, engine::AudioSource* audioSource);

    static void Reflect(engine::TypeBuilder<AudioManager>& type);

private:
    void Awake() override;
    Sound* Find(const std::string& name);

    static engine::Ref<AudioManager> instance_;
};

// The registry sound `name` as a one-shot on `source`, through the running scene's registry;
// nothing when the scene has none.
void PlayOn(const std::string& name, engine::AudioSource* source);

}  // namespace Audio
