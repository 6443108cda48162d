/*
 * Steps a volume record toward a limit and copies it to the audio source after each step. Play and
 * Stop each start one fade as a sequence, which carries on from the volume the last one reached.
 */
#include "audio/music_fader.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"

namespace Audio {
namespace {
constexpr float kStepSeconds = 0.1f;
}

void MusicFader::Start() {
    // With no source the record starts at 0 and fades still run, unheard.
    audioSource = GetComponent<engine::AudioSource>();
    currentVolume = audioSource ? audioSource->volume : 0;
    initialIncreaseRate = increaseVolumeRate;
}

void MusicFader::SetSourceVolume(float v) {
    // The source keeps its own volume within 0..1; the record may run a little past the ends.
    if (auto* source = audioSource.Get()) source->SetVolume(v);
}

void MusicFader::Play() {
    // Ends a running fade first, or the two would pull the same record both ways.
    StopAllSequences();
    StartSequence(FadeIn());
}

void MusicFader::Stop() {
    StopAllSequences();
    StartSequence(FadeOut());
}

void MusicFader::InstantStop() {
    Stop();
    SetSourceVolume(0);
}

// From 0 at rate 0.25 toward 0.6 the record goes 0.25, 0.5, 0.75 and ends there, past the limit.
// At or above maxVolume already, nothing changes.
engine::Sequence MusicFader::FadeIn() {
    while (currentVolume < maxVolume) {
        currentVolume += increaseVolumeRate;
        SetSourceVolume(currentVolume);
        if (currentVolume >= maxVolume) {
            // A rate changed after Start lasts only until a fade-in completes.
            increaseVolumeRate = initialIncreaseRate;
            StopAllSequences();  // ends this fade
            co_return;
        }
        co_await engine::WaitSeconds{kStepSeconds};
    }
}

engine::Sequence MusicFader::FadeOut() {
    while (currentVolume > minVolume) {
        currentVolume -= decreaseVolumeRate;
        SetSourceVolume(currentVolume);
        if (currentVolume <= minVolume) {
            StopAllSequences();
            co_return;
        }
        co_await engine::WaitSeconds{kStepSeconds};
    }
}

void MusicFader::Reflect(engine::TypeBuilder<MusicFader>& type) {
    type.Field("minVolume", &MusicFader::minVolume).Range(0, 1);
    type.Field("maxVolume", &MusicFader::maxVolume).Range(0, 1);
    // Both rates stay above 0 here, since a rate of 0 would never bring a fade to its end.
    type.Field("decreaseVolumeRate", &MusicFader::decreaseVolumeRate).Range(0.005, 0.5);
    type.Field("increaseVolumeRate", &MusicFader::increaseVolumeRate).Range(0.005, 0.5);
    type.Field("audioSource", &MusicFader::audioSource).Hidden();
    type.Method("Play", &MusicFader::Play);
    type.Method("Stop", &MusicFader::Stop);
    type.Method("InstantStop", &MusicFader::InstantStop);
}

}  // namespace Audio

ENGINE_REGISTER_TYPE(Audio::MusicFader)
