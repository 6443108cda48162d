// openal_loopback_device.h — OpenAL Soft's loopback device (ALC_SOFT_loopback): the same voices
// as the sound-card backend, but nothing plays until Advance asks the mixer for the frame's
// worth of sound (unscaled frame time × mix rate, the fraction carried over). The stereo mix
// lands in a MixCapture. Needs no sound hardware; headless runs and tests use it.
//
// Mixing is most of a headless frame's sound cost, and only a recording or a level check reads
// it, so until something listens the voices keep time by the clock as the silent backend's do
// (no mixer opened, nothing decoded, uploaded or mixed). Listen opens the mixer, hands it each
// voice at the point its clock reached, and from then on every frame is mixed.
#pragma once

#include <AL/alext.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mix_capture.h"
#include "platform/audio/null_audio_device.h"
#include "platform/audio/openal_device.h"

namespace engine {

class OpenAlLoopbackDevice : public OpenAlDevice {
public:
    static constexpr int kDefaultRate = 44100;
    // The mixer renders a frame in slices of at most this many sample frames, refilling the
    // streaming voices before each: well under what a stream holds queued.
    static constexpr int kSliceFrames = 2048;
    // ... and of this many while a fade runs, the gain stepping down (or up) between them.
    static constexpr int kFadeSliceFrames = 64;
    // Null with `error` when the library has no loopback support. The mixer itself opens when
    // something listens; Listen is null (and says why) if it cannot.
    static std::unique_ptr<OpenAlLoopbackDevice> Open(int sampleRate, int voices,
                                                      std::string& error);

    AudioBackend backend() const override { return AudioBackend::Loopback; }
    int voiceCount() const override { return clock_.voiceCount(); }
    void Start(int voice, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
               bool paused) override;
    void Update(int voice, const VoiceParams& params) override;
    void Stop(int voice) override;
    void SetPaused(int voice, bool paused) override;
    bool IsFinished(int voice) const override;
    float PlaybackTime(int voice) const override;
    void SetListener(const Vector3& position, const Quaternion& rotation) override;
    void SetMasterGain(float gain) override;
    void Advance(float unscaledDt) override;
    MixCapture* Listen() override;
    MixCapture* mix() override { return listening_ ? &mix_ : nullptr; }
    bool listening() const { return listening_; }

private:
    OpenAlLoopbackDevice(int sampleRate, int voices)
        : clock_(voices), waiting_(static_cast<size_t>(voices)), mix_(sampleRate) {}

    // A voice started before anything listened: what the mixer needs to take it over.
    struct Waiting {
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        bool paused = false;
    };

    bool OpenMixer(std::string& error);

    LPALCLOOPBACKOPENDEVICESOFT open_ = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT supported_ = nullptr;
    LPALCRENDERSAMPLESSOFT render_ = nullptr;
    bool floatOutput_ = true;
    bool listening_ = false;
    bool mixerFailed_ = false;
    Vector3 listenerPosition_{0, 0, 0};  // what the mixer starts with
    Quaternion listenerRotation_{1, 0, 0, 0};
    float gain_ = 1;
    NullAudioDevice clock_;  // the voices' play state until something listens
    std::vector<Waiting> waiting_;
    std::vector<int16_t> shortBlock_;  // when the library renders only 16-bit
    double carry_ = 0;                 // fraction of a sample frame owed to the next frame
    MixCapture mix_;
};

}  // namespace engine
