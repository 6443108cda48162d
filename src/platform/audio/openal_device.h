// openal_device.h — voices as OpenAL sources on one context: the default sound device, or (in
// OpenAlLoopbackDevice) OpenAL Soft's loopback device. Clips are uploaded to AL buffers on
// first play and kept while the clip lives; the clip's own decoded copy is let go then. Each call
// makes this context current first, so several worlds (tests) can each own one.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_device.h"

namespace engine {

class OpenAlDevice : public AudioDevice {
public:
    // The system's default output; null with `error` when there is none.
    static std::unique_ptr<OpenAlDevice> OpenDefault(int voices, std::string& error);
    ~OpenAlDevice() override;

    AudioBackend backend() const override { return AudioBackend::Device; }
    int voiceCount() const override { return static_cast<int>(voices_.size()); }
    void Start(int voice, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
               bool paused) override;
    void Update(int voice, const VoiceParams& params) override;
    void Stop(int voice) override;
    void SetPaused(int voice, bool paused) override;
    bool IsFinished(int voice) const override;
    float PlaybackTime(int voice) const override;
    void SetListener(const Vector3& position, const Quaternion& rotation) override;
    void SetMasterGain(float gain) override;
    void Advance(float unscaledDt) override {}

protected:
    OpenAlDevice() = default;
    // Takes `device` (closing it on failure), makes a context with `attributes` and the voices'
    // sources; false with `error`.
    bool Init(ALCdevice* device, const ALCint* attributes, int voices, std::string& error);
    void MakeCurrent() const;
    // Moves a started voice to `seconds` into its clip (a paused start begins there).
    void Seek(int voice, float seconds);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;

private:
    struct Voice {
        ALuint source = 0;
        std::shared_ptr<const AudioClip> clip;  // keeps the buffer's clip alive while attached
        VoiceParams params;
        bool paused = false;
    };
    struct CachedBuffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip);
    void DropExpiredBuffers();
    void Apply(Voice& v, const VoiceParams& params, bool all = false);

    std::vector<Voice> voices_;
    std::unordered_map<const AudioClip*, CachedBuffer> buffers_;
};

}  // namespace engine
