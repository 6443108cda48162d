// openal_device.h — voices as OpenAL sources on one context: the default sound device, or (in
// OpenAlLoopbackDevice) OpenAL Soft's loopback device. Clips are uploaded to AL buffers on
// first play and kept while the clip lives; the clip's own decoded copy is let go then. A
// streamed clip (music, long beds) is decoded instead from its compressed bytes into a few short
// buffers queued on the voice's source, refilled each frame as the mixer finishes them, looped by
// the decoder so the seam is seamless; a source the queue ran dry on (a long frame) restarts at
// the next refill. Each call makes this context current first, so several worlds (tests) can
// each own one.
//
// OpenAL Soft stops and pauses a source on the spot, so a wave cut mid-swing steps to zero and
// clicks. Here a voice stopped while it sounds hands its source to a tail that fades it out over
// kFadeSeconds and then stops it, and takes a fresh source, so the voice is free at once; a voice
// paused while it sounds fades out before its source pauses, and fades back in when it goes on.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/ogg_vorbis_stream.h"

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
    void Advance(float unscaledDt) override {
        RefillStreams();
        StepFades(unscaledDt);
    }

    // How long a stop or a pause takes to fall silent.
    static constexpr float kFadeSeconds = 0.015f;
    // Sources kept for stopped voices fading out; with none spare a stop cuts at once.
    static constexpr int kTailSources = 8;
    // Tails fading out now (stopped voices still heard).
    int fadingTails() const { return static_cast<int>(tails_.size()); }

    // How a streaming voice buffers: `buffers` buffers of `frames` sample frames each (at the
    // clip's rate), from the next start of a streamed clip.
    static constexpr int kStreamBuffers = 4;
    static constexpr int kStreamFrames = 4096;
    void SetStreamBuffering(int buffers, int frames);
    // AL buffers held by the voices' streams now.
    int streamBuffers() const;

protected:
    OpenAlDevice() = default;
    // Takes `device` (closing it on failure), makes a context with `attributes` and the voices'
    // sources; false with `error`.
    bool Init(ALCdevice* device, const ALCint* attributes, int voices, std::string& error);
    void MakeCurrent() const;
    // Moves a started voice to `seconds` into its clip (a paused start begins there).
    void Seek(int voice, float seconds);
    // Unqueues what the mixer finished on every streaming voice, queues the audio that follows,
    // and restarts a source whose queue ran dry.
    void RefillStreams();
    // Moves every fade on by `seconds`: the gains follow, and a fade that reached silence at the
    // last step stops its tail's source or pauses its voice's.
    void StepFades(float seconds);
    // Whether any fade is under way (the loopback renders in short slices meanwhile).
    bool fading() const;

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool perSourceModel_ = false;  // AL_EXT_source_distance_model

private:
    // A streamed clip playing on a voice.
    struct Stream {
        OggVorbisStream decoder;
        int frames = 0;               // sample frames a buffer holds
        std::vector<ALuint> buffers;  // all it owns
        std::vector<ALuint> idle;     // not queued
        struct Queued {
            ALuint buffer;
            int64_t start;  // the clip's sample frame the buffer begins at
            int frames;
        };
        std::deque<Queued> queued;  // on the source, oldest first
    };
    struct Voice {
        ALuint source = 0;
        std::shared_ptr<const AudioClip> clip;  // keeps the buffer's clip alive while attached
        VoiceParams params;
        bool paused = false;
        std::unique_ptr<Stream> stream;
        float level = 1;  // the fade's share of the gain, 0..1
        int fade = 0;     // -1 fading out to pause, +1 fading back in, 0 steady
    };
    // A stopped voice's source, fading out on its own.
    struct Tail {
        ALuint source = 0;
        std::shared_ptr<const AudioClip> clip;
        std::unique_ptr<Stream> stream;
        float gain = 0;  // the voice's gain when it stopped
        float level = 1;
    };
    struct CachedBuffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip);
    void DropExpiredBuffers();
    void Apply(Voice& v, const VoiceParams& params, bool all = false);
    // Empties the voice's queue and queues its stream from `frame`; false (the clip said why,
    // the stream is gone) when the audio does not decode.
    bool RestartStream(Voice& v, int64_t frame);
    // Decodes the next piece into `buffer` and queues it: false at the end of a clip that does
    // not loop, or when the audio fails to decode (the stream is then gone).
    bool QueueNext(Voice& v, ALuint buffer);
    // Detaches the voice's buffers and frees them with its decoder.
    void DropStream(Voice& v);
    void FreeStream(ALuint source, std::unique_ptr<Stream>& stream);
    // Stops a source, detaches what it holds and frees its stream, if any: the source is then
    // free for another clip.
    void ReleaseSource(ALuint source, std::unique_ptr<Stream>& stream);
    bool Sounding(const Voice& v) const;  // playing, not held, at a gain above zero
    bool StreamEnded(const Voice& v) const;

    std::vector<Voice> voices_;
    std::vector<Tail> tails_;
    std::vector<ALuint> spareSources_;  // for the next tails
    std::unordered_map<const AudioClip*, CachedBuffer> buffers_;
    int streamBufferCount_ = kStreamBuffers;
    int streamFrames_ = kStreamFrames;
    std::vector<int16_t> decoded_;  // one piece of a stream, on its way to a buffer
};

}  // namespace engine
