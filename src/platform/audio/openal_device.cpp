#include "platform/audio/openal_device.h"

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

namespace engine {

std::unique_ptr<OpenAlDevice> OpenAlDevice::OpenDefault(int voices, std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "no default OpenAL output device";
        return nullptr;
    }
    std::unique_ptr<OpenAlDevice> d(new OpenAlDevice());
    const ALCint attributes[] = {0};
    if (!d->Init(device, attributes, voices, error)) return nullptr;
    return d;
}

bool OpenAlDevice::Init(ALCdevice* device, const ALCint* attributes, int voices,
                        std::string& error) {
    device_ = device;
    context_ = alcCreateContext(device_, attributes);
    if (!context_) {
        error = "alcCreateContext failed (ALC error " + std::to_string(alcGetError(device_)) + ")";
        alcCloseDevice(device_);
        device_ = nullptr;
        return false;
    }
    MakeCurrent();
    alGetError();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(0);  // nothing reports velocities
    voices_.reserve(static_cast<size_t>(voices));
    for (int i = 0; i < voices; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;
        voices_.push_back(Voice{source, nullptr, {}, false});
    }
    if (voices_.empty()) {
        error = "the OpenAL context gives no sources";
        return false;
    }
    if (static_cast<int>(voices_.size()) < voices)
        Log::Warning("audio: OpenAL gives only " + std::to_string(voices_.size()) + " of " +
                     std::to_string(voices) + " voices");
    VoiceParams silent;
    silent.gain = 0;
    for (Voice& v : voices_) Apply(v, silent, true);
    return true;
}

OpenAlDevice::~OpenAlDevice() {
    if (!context_) return;
    MakeCurrent();
    for (Voice& v : voices_) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
    }
    for (auto& [clip, cached] : buffers_) alDeleteBuffers(1, &cached.buffer);
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void OpenAlDevice::MakeCurrent() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

ALuint OpenAlDevice::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = buffers_.find(clip.get()); it != buffers_.end()) {
        if (!it->second.clip.expired()) return it->second.buffer;
        alDeleteBuffers(1, &it->second.buffer);  // a dead clip's memory, reused by a new one
        buffers_.erase(it);
    }
    DropExpiredBuffers();
    // A clip whose audio does not decode (it said so) plays as silence: no buffer.
    std::span<const int16_t> samples = clip->samples();
    if (samples.empty()) return 0;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 samples.data(), static_cast<ALsizei>(samples.size_bytes()), clip->sampleRate());
    if (ALenum err = alGetError(); err != AL_NO_ERROR) {
        Log::Warning("audio: cannot upload clip '" + clip->name() + "' (AL error " +
                     std::to_string(err) + ")");
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    buffers_.emplace(clip.get(), CachedBuffer{clip, buffer});
    clip->ReleaseSamples();  // the library holds its own copy now
    return buffer;
}

void OpenAlDevice::DropExpiredBuffers() {
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

// Writes the properties that differ from the voice's last ones (all of them with `all`).
void OpenAlDevice::Apply(Voice& v, const VoiceParams& p, bool all) {
    const ALuint s = v.source;
    const VoiceParams& old = v.params;
    if (all || p.gain != old.gain) alSourcef(s, AL_GAIN, std::max(p.gain, 0.0f));
    if (all || p.loop != old.loop) alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    if (all || p.spatial != old.spatial) {
        // A straight voice sits on the listener and ignores distance.
        alSourcei(s, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
        alSourcef(s, AL_ROLLOFF_FACTOR, p.spatial ? 1.0f : 0.0f);
        if (!p.spatial) alSource3f(s, AL_POSITION, 0, 0, 0);
    }
    if (p.spatial) {
        const bool entering = all || !old.spatial;
        if (entering || p.position != old.position)
            alSource3f(s, AL_POSITION, p.position.x, p.position.y, p.position.z);
        if (entering || p.minDistance != old.minDistance)
            alSourcef(s, AL_REFERENCE_DISTANCE, p.minDistance);
        if (entering || p.maxDistance != old.maxDistance)
            alSourcef(s, AL_MAX_DISTANCE, p.maxDistance);
    }
    v.params = p;
}

void OpenAlDevice::Start(int voice, const std::shared_ptr<const AudioClip>& clip,
                         const VoiceParams& params, bool paused) {
    MakeCurrent();
    Voice& v = voices_[static_cast<size_t>(voice)];
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.clip = clip;
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
    Apply(v, params);
    alSourceRewind(v.source);  // initial state: a paused start waits here for SetPaused(false)
    v.paused = paused;
    if (!paused) alSourcePlay(v.source);
}

void OpenAlDevice::Update(int voice, const VoiceParams& params) {
    Voice& v = voices_[static_cast<size_t>(voice)];
    if (params == v.params) return;
    MakeCurrent();
    Apply(v, params);
}

void OpenAlDevice::Stop(int voice) {
    MakeCurrent();
    Voice& v = voices_[static_cast<size_t>(voice)];
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.clip.reset();
    v.paused = false;
}

void OpenAlDevice::SetPaused(int voice, bool paused) {
    Voice& v = voices_[static_cast<size_t>(voice)];
    if (!v.clip || v.paused == paused) return;
    MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(v.source);
    if (!paused && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(v.source);
    v.paused = paused;
}

bool OpenAlDevice::IsFinished(int voice) const {
    const Voice& v = voices_[static_cast<size_t>(voice)];
    if (!v.clip) return true;
    MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
}

float OpenAlDevice::PlaybackTime(int voice) const {
    const Voice& v = voices_[static_cast<size_t>(voice)];
    if (!v.clip) return 0;
    MakeCurrent();
    ALfloat seconds = 0;
    alGetSourcef(v.source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenAlDevice::Seek(int voice, float seconds) {
    const Voice& v = voices_[static_cast<size_t>(voice)];
    if (!v.clip) return;
    MakeCurrent();
    alSourcef(v.source, AL_SEC_OFFSET, std::max(seconds, 0.0f));
}

void OpenAlDevice::SetListener(const Vector3& position, const Quaternion& rotation) {
    MakeCurrent();
    const Vector3 at = rotation * kForward;
    const Vector3 up = rotation * kUp;
    const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlDevice::SetMasterGain(float gain) {
    MakeCurrent();
    alListenerf(AL_GAIN, std::max(gain, 0.0f));
}

}  // namespace engine
