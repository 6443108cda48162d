// player_voice_speaker.h — the player character's one remark, spoken at most once.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class PlayerVoiceSpeaker : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::AudioClip>> voiceLines;

    void Speak();
    bool hasSpoken() const { return hasSpoken_; }

    static void Reflect(engine::TypeBuilder<PlayerVoiceSpeaker>& type);

private:
    void Start() override;
    engine::Ref<engine::AudioSource> audioSource;
    bool hasSpoken_ = false;
};
