/*
 * Imitates playback by counting time per voice, with no output. Start arms a voice, Advance moves
 * the running ones along, and IsFinished and PlaybackTime report where they are. Voice numbers
 * index the array unchecked, so they must be below voiceCount().
 */
#include "platform/audio/null_audio_device.h"

#include <cmath>

#include "platform/audio/audio_clip.h"

namespace engine {

NullAudioDevice::NullAudioDevice(int voices) : voices_(static_cast<size_t>(voices)) {}

void NullAudioDevice::Start(int voice, const std::shared_ptr<const AudioClip>& clip,
                            const VoiceParams& params, bool paused) {
    Voice& v = voices_[static_cast<size_t>(voice)];
    v.clip = clip;
    v.time = 0;
    v.length = clip->length();
    v.loop = params.loop;
    v.paused = paused;
    v.finished = false;
}

void NullAudioDevice::Update(int voice, const VoiceParams& params) {
    voices_[static_cast<size_t>(voice)].loop = params.loop;
}

// Stopping rewinds to 0 and lets go of the clip, whereas a voice that plays out stays at its full
// length and keeps its clip until the next Start or Stop.
void NullAudioDevice::Stop(int voice) {
    Voice& v = voices_[static_cast<size_t>(voice)];
    v.clip.reset();
    v.finished = true;
    v.time = 0;
}

void NullAudioDevice::SetPaused(int voice, bool paused) {
    voices_[static_cast<size_t>(voice)].paused = paused;
}

bool NullAudioDevice::IsFinished(int voice) const {
    return voices_[static_cast<size_t>(voice)].finished;
}

float NullAudioDevice::PlaybackTime(int voice) const {
    return static_cast<float>(voices_[static_cast<size_t>(voice)].time);
}

void NullAudioDevice::Advance(float unscaledDt) {
    for (Voice& v : voices_) {
        if (v.finished || v.paused) continue;
        v.time += unscaledDt;
        if (v.time < v.length) continue;
        // Wrapping keeps the overshoot: a 2 s loop at 2.3 s goes on from 0.3 s. A loop of zero
        // length finishes instead, since fmod by zero is not a number.
        if (v.loop && v.length > 0) {
            v.time = std::fmod(v.time, v.length);
        } else {
            v.time = v.length;
            v.finished = true;
        }
    }
}

}  // namespace engine
