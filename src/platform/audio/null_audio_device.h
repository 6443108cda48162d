// null_audio_device.h — the backend of last resort: no sound at all, but every voice keeps its
// clip position by the frame clock, so a non-looping clip still stops "playing" when it would
// have ended and gameplay that waits on a sound behaves as with a sound card.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio_device.h"

namespace engine {

class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(int voices);

    AudioBackend backend() const override { return AudioBackend::Null; }
    int voiceCount() const override { return static_cast<int>(voices_.size()); }
    void Start(int voice, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
               bool paused) override;
    void Update(int voice, const VoiceParams& params) override;
    void Stop(int voice) override;
    void SetPaused(int voice, bool paused) override;
    bool IsFinished(int voice) const override;
    float PlaybackTime(int voice) const override;
    void SetListener(const Vector3&, const Quaternion&) override {}
    void SetMasterGain(float) override {}
    void Advance(float unscaledDt) override;

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double time = 0;
        double length = 0;
        bool loop = false;
        bool paused = false;
        bool finished = true;
    };
    std::vector<Voice> voices_;
};

}  // namespace engine
