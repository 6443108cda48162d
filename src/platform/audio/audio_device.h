// audio_device.h — what the audio system needs from a backend: a fixed set of voices that each
// play one clip (looped or not, paused or not, straight or positioned), a listener pose, a
// master gain and a per-frame hook. Backends: OpenAlDevice (the sound card), OpenAlLoopbackDevice
// (OpenAL Soft mixing into memory, for headless runs and tests, once something listens),
// NullAudioDevice (silent; keeps play state by the clock). Voice indices run 0..voiceCount()-1; the
// system hands them out.
#pragma once

#include <memory>

#include "platform/core/math.h"

namespace engine {

class AudioClip;
class MixCapture;

enum class AudioBackend { Null, Loopback, Device };
const char* AudioBackendName(AudioBackend backend);

// How a positioned voice falls off with distance past minDistance. Inverse: minDistance /
// distance, which never reaches silence and stops falling at maxDistance (a voice heard across
// the building). Linear: straight down to nothing at maxDistance (a lamp's buzz, a fan: heard in
// their room and the next, not beyond).
enum class AudioRolloff { Inverse = 0, Linear = 1 };

struct VoiceParams {
    float gain = 1;
    bool loop = false;
    bool spatial = false;  // positioned in the world, attenuated by distance; else plays straight
    Vector3 position{0, 0, 0};
    float minDistance = 1;    // full level up to here, then inverse-distance falloff ...
    float maxDistance = 500;  // ... which stops falling here (Linear: reaches nothing here)
    AudioRolloff rolloff = AudioRolloff::Inverse;
    friend bool operator==(const VoiceParams&, const VoiceParams&) = default;
};

// The level distance leaves of a voice at `distance` from the listener, as the mixer applies it.
float DistanceGain(const VoiceParams& params, float distance);

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual AudioBackend backend() const = 0;
    virtual int voiceCount() const = 0;

    // Starts `clip` from its beginning on `voice`, replacing whatever it played. A voice started
    // paused begins when it is un-paused.
    virtual void Start(int voice, const std::shared_ptr<const AudioClip>& clip,
                       const VoiceParams& params, bool paused) = 0;
    virtual void Update(int voice, const VoiceParams& params) = 0;
    // Silences the voice and lets go of its clip.
    virtual void Stop(int voice) = 0;
    virtual void SetPaused(int voice, bool paused) = 0;
    // True once the voice's clip has played out (or it was never started or was stopped).
    virtual bool IsFinished(int voice) const = 0;
    // Seconds into the clip the voice is at.
    virtual float PlaybackTime(int voice) const = 0;

    virtual void SetListener(const Vector3& position, const Quaternion& rotation) = 0;
    virtual void SetMasterGain(float gain) = 0;
    // Frame step 10, after the voices were updated: `unscaledDt` of sound goes by.
    virtual void Advance(float unscaledDt) = 0;
    // A backend that renders into memory does so only once something listens (a recording, a
    // level check): Listen starts it, from the voices as they are, for the device's lifetime, and
    // returns the mix. Null on the other backends.
    virtual MixCapture* Listen() { return nullptr; }
    // The mix being rendered, once listened to; else null.
    virtual MixCapture* mix() { return nullptr; }
};

}  // namespace engine
