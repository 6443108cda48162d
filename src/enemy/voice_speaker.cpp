/*
 * Picks random lines from two lists and plays them through the one source found in Start. Both
 * speaking methods give way while that source is sounding. Nearby lines also depend on _canSpeak,
 * which SpeakPlayerNearby clears and the SpeechCooldown sequence sets again once its wait has run
 * out.
 */
#include "enemy/voice_speaker.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"

namespace {
constexpr float kCooldownSeconds = 10;
}

void VoiceSpeaker::Start() {
    audioSource = GetComponent<engine::AudioSource>();
}

void VoiceSpeaker::PlayRandom(const std::vector<std::shared_ptr<engine::AudioClip>>& clips) {
    engine::AudioSource* source = audioSource.Get();
    // Guards both callers: with no source or an empty list nothing is drawn or played.
    if (!source || clips.empty()) return;
    int index = engine::Random::Range(0, static_cast<int>(clips.size()));
    source->PlayOneShot(clips[static_cast<size_t>(index)]);
}

void VoiceSpeaker::SpeakPlayerNearby() {
    engine::AudioSource* source = audioSource.Get();
    if ((source && source->isSounding()) || !_canSpeak) return;
    StopAllSequences();
    PlayRandom(playerNearbyClips);
    cooldownSequence = StartSequence(SpeechCooldown());
    // Clearing the flag after the sequence has started is fine, because SpeechCooldown sets it
    // only after its wait.
    _canSpeak = false;
}

engine::Sequence VoiceSpeaker::SpeechCooldown() {
    co_await engine::WaitSeconds{kCooldownSeconds};
    _canSpeak = true;
}

void VoiceSpeaker::SpeakPlayerDetected() {
    engine::AudioSource* source = audioSource.Get();
    if (source && source->isSounding()) return;
    StopAllSequences();
    PlayRandom(playerDetectedClips);
}

void VoiceSpeaker::StopSpeaking() {
    // Silences the source but leaves the cool-down and _canSpeak as they are.
    if (engine::AudioSource* source = audioSource.Get()) source->StopAll();
}

void VoiceSpeaker::Reflect(engine::TypeBuilder<VoiceSpeaker>& type) {
    type.Field("playerNearbyClips", &VoiceSpeaker::playerNearbyClips);
    type.Field("playerDetectedClips", &VoiceSpeaker::playerDetectedClips);
    type.Field("_canSpeak", &VoiceSpeaker::_canSpeak);
    type.Method("SpeakPlayerNearby", &VoiceSpeaker::SpeakPlayerNearby);
    type.Method("SpeakPlayerDetected", &VoiceSpeaker::SpeakPlayerDetected);
    type.Method("StopSpeaking", &VoiceSpeaker::StopSpeaking);
}

ENGINE_REGISTER_TYPE(VoiceSpeaker)
