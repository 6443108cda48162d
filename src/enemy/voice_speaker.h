// voice_speaker.h — a character's voice: lines for when the player is near (with a ten-second
// cool-down) and for when the player has been detected; it never talks over itself.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class VoiceSpeaker : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::AudioClip>> playerNearbyClips;
    std::vector<std::shared_ptr<engine::AudioClip>> playerDetectedClips;
    bool _canSpeak = true;

    void SpeakPlayerNearby();
    void SpeakPlayerDetected();
    void StopSpeaking();

    static void Reflect(engine::TypeBuilder<VoiceSpeaker>& type);

private:
    void Start() override;
    engine::Sequence SpeechCooldown();
    void PlayRandom(const std::vector<std::shared_ptr<engine::AudioClip>>& clips);

    engine::Ref<engine::AudioSource> audioSource;
    engine::SequenceHandle cooldownSequence;
};
