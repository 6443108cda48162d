/*
 * Plays one random line from the source on its own object the first time Speak is called, and
 * ignores later calls.
 */
#include "enemy/player_voice_speaker.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"

void PlayerVoiceSpeaker::Start() {
    audioSource = GetComponent<engine::AudioSource>();
}

void PlayerVoiceSpeaker::Speak() {
    if (hasSpoken_) return;
    if (engine::AudioSource* source = audioSource.Get(); source && !voiceLines.empty()) {
        int index = engine::Random::Range(0, static_cast<int>(voiceLines.size()));
        source->PlayOneShot(voiceLines[static_cast<size_t>(index)]);
    }
    // Set even when there was no source or no line to play, so such a call uses up the remark too.
    hasSpoken_ = true;
}

void PlayerVoiceSpeaker::Reflect(engine::TypeBuilder<PlayerVoiceSpeaker>& type) {
    type.Field("voiceLines", &PlayerVoiceSpeaker::voiceLines);
    type.Method("Speak", &PlayerVoiceSpeaker::Speak);
}

ENGINE_REGISTER_TYPE(PlayerVoiceSpeaker)
