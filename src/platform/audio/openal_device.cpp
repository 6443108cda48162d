/*
 * Plays clips on a fixed set of voices, each owning one OpenAL source. Start gives a source either
 * one cached buffer holding the whole clip or, for a streamed clip, a queue of short buffers that
 * RefillStreams keeps topping up from the decoder. Update writes changed parameters, while pausing
 * and stopping only begin fades that StepFades carries out, so RefillStreams and StepFades need
 * calling regularly. Stop hands a sounding source to a tail and takes a spare in its place. A
 * voice or tail holds its clip for as long as its source uses the audio.
 */
#include "platform/audio/openal_device.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

namespace engine {

// Init takes over the device: it closes it itself when no context can be made, and after a later
// failure the destructor of d does.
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
    // Clears any earlier error, so that the checks below see only their own calls.
    alGetError();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Each voice says how it falls off (AL_EXT_source_distance_model).
    perSourceModel_ = alIsExtensionPresent("AL_EXT_source_distance_model");
    if (perSourceModel_)
        alEnable(AL_SOURCE_DISTANCE_MODEL);
    else
        Log::Warning(
            "audio: OpenAL has no AL_EXT_source_distance_model; every sound falls off as the "
            "inverse of distance");
    alDopplerFactor(0);  // nothing reports velocities
    voices_.reserve(static_cast<size_t>(voices));
    // Takes sources until the library refuses one. Fewer than asked for is accepted with a
    // warning, none at all is a failure.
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
    // Writes the full set of properties once, so that v.params matches the source from here on;
    // later calls to Apply compare against it and write only differences.
    VoiceParams silent;
    silent.gain = 0;
    for (Voice& v : voices_) Apply(v, silent, true);
    tails_.reserve(kTailSources);
    spareSources_.reserve(kTailSources);
    // Spares are optional: with none left, Stop cuts the sound instead of fading it. A tail always
    // takes its source from here, so tails_ cannot outgrow its reserve.
    for (int i = 0; i < kTailSources; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;
        spareSources_.push_back(source);
    }
    return true;
}

OpenAlDevice::~OpenAlDevice() {
    // Without a context there is nothing to release: Init has already closed the device.
    if (!context_) return;
    MakeCurrent();
    for (Voice& v : voices_) {
        ReleaseSource(v.source, v.stream);
        alDeleteSources(1, &v.source);
    }
    for (Tail& t : tails_) {
        ReleaseSource(t.source, t.stream);
        alDeleteSources(1, &t.source);
    }
    for (ALuint source : spareSources_) alDeleteSources(1, &source);
    // Comes after the sources, because OpenAL refuses to delete a buffer that is still attached to
    // one.
    for (auto& [clip, cached] : buffers_) alDeleteBuffers(1, &cached.buffer);
    // A context must not be current when it is destroyed.
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

// The current context is shared by the whole process, so it is checked before each group of AL
// calls and switched only when it differs.
void OpenAlDevice::MakeCurrent() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

// Returns the clip's uploaded buffer, uploading it on first use, or 0 when there is nothing to
// play. The cache is keyed by the clip's address and does not keep the clip alive, so a hit counts
// only while the clip it was made for still exists.
ALuint OpenAlDevice::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = buffers_.find(clip.get()); it != buffers_.end()) {
        if (!it->second.clip.expired()) return it->second.buffer;
        alDeleteBuffers(1, &it->second.buffer);  // a dead clip's memory, reused by a new one
        buffers_.erase(it);
    }
    // Each miss also clears out buffers of dead clips. None of them is still attached, since
    // voices and tails hold on to their clips while a source uses the buffer.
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
    // Only successful uploads are cached, so a failed one is tried again at the next Start.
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
    // The last written values are in v.params, which is replaced at the very end. Stop passes
    // v.params itself as p, which works because it also asks for a full write.
    const ALuint s = v.source;
    const VoiceParams& old = v.params;
    // The fade level is multiplied in, so a parameter change in the middle of a fade does not jump
    // back to full gain. AL_GAIN does not accept negative values.
    if (all || p.gain != old.gain) alSourcef(s, AL_GAIN, std::max(p.gain, 0.0f) * v.level);
    // A stream loops in its decoder: the source only ever sees the queue.
    const bool loops = p.loop && !v.stream;
    if (all || loops != (old.loop && !v.stream))
        alSourcei(s, AL_LOOPING, loops ? AL_TRUE : AL_FALSE);
    if (all || p.spatial != old.spatial) {
        // A straight voice sits on the listener and ignores distance.
        alSourcei(s, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
        alSourcef(s, AL_ROLLOFF_FACTOR, p.spatial ? 1.0f : 0.0f);
        if (!p.spatial) alSource3f(s, AL_POSITION, 0, 0, 0);
    }
    if (p.spatial) {
        // While the voice was not spatial these properties were not written and the source was
        // moved to the origin. A voice returning to an unchanged position of (5, 0, 0) would
        // otherwise compare equal and stay at (0, 0, 0).
        const bool entering = all || !old.spatial;
        if (entering || p.position != old.position)
            alSource3f(s, AL_POSITION, p.position.x, p.position.y, p.position.z);
        if (entering || p.minDistance != old.minDistance)
            alSourcef(s, AL_REFERENCE_DISTANCE, p.minDistance);
        if (entering || p.maxDistance != old.maxDistance)
            alSourcef(s, AL_MAX_DISTANCE, p.maxDistance);
        if (perSourceModel_ && (entering || p.rolloff != old.rolloff))
            alSourcei(s, AL_DISTANCE_MODEL,
                      p.rolloff == AudioRolloff::Linear ? AL_LINEAR_DISTANCE_CLAMPED
                                                        : AL_INVERSE_DISTANCE_CLAMPED);
    }
    v.params = p;
}

void OpenAlDevice::Start(int voice, const std::shared_ptr<const AudioClip>& clip,
                         const VoiceParams& params, bool paused) {
    MakeCurrent();
    Voice& v = voices_[static_cast<size_t>(voice)];
    const bool wasStream = v.stream != nullptr;
    // Has to come before v.clip is replaced: the old clip must outlive its attached buffer, and
    // the old decoder reads the clip's encoded bytes.
    ReleaseSource(v.source, v.stream);
    v.clip = clip;
    v.level = 1;
    v.fade = 0;
    if (clip->streamed() && !clip->undecodable()) {  // one that failed said so: silence
        auto stream = std::make_unique<Stream>();
        // Kept per stream, so a later SetStreamBuffering does not change the buffer size of one
        // already playing.
        stream->frames = streamFrames_;
        std::string why;
        if (stream->decoder.Open(clip->encoded(), why))
            v.stream = std::move(stream);
        else
            clip->ReportUndecodable(why);
    } else if (!clip->streamed()) {
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
    }
    // The looping flag belongs to the decoder or to the source, whichever plays the clip now;
    // the stream's first buffers already follow it.
    Apply(v, params, wasStream != (v.stream != nullptr));
    alSourcef(v.source, AL_GAIN, std::max(params.gain, 0.0f));  // whatever fade it was left at
    if (v.stream) RestartStream(v, 0);
    alSourceRewind(v.source);  // initial state: a paused start waits here for SetPaused(false)
    v.paused = paused;
    // With no buffer attached OpenAL stops the source at once, so a clip that cannot be decoded
    // soon counts as finished.
    if (!paused) alSourcePlay(v.source);
}

// Affects streams started afterwards. At least two buffers are needed, so that one can play while
// another is refilled.
void OpenAlDevice::SetStreamBuffering(int buffers, int frames) {
    streamBufferCount_ = std::max(buffers, 2);
    streamFrames_ = std::max(frames, 64);
}

// Counts the buffers of voices only, not those of streams fading out as tails.
int OpenAlDevice::streamBuffers() const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.stream) n += static_cast<int>(v.stream->buffers.size());
    return n;
}

// Empties the queue, moves the decoder to `frame` and fills the buffers again, leaving the source
// stopped for the caller to play. False means the audio failed and v.stream is gone.
bool OpenAlDevice::RestartStream(Voice& v, int64_t frame) {
    Stream& s = *v.stream;
    // Must be stopped first: OpenAL refuses to change AL_BUFFER on a playing or paused source.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);  // unqueues every buffer of a stopped source
    s.queued.clear();
    // Generated on the first start and reused by later seeks.
    if (s.buffers.empty()) {
        s.buffers.resize(static_cast<size_t>(streamBufferCount_));
        alGenBuffers(streamBufferCount_, s.buffers.data());
    }
    // Any buffer may have been queued before, so all count as free again. The loop below ends when
    // they are used up, the clip ends or the audio fails.
    s.idle = s.buffers;
    std::string why;
    if (!s.decoder.Seek(frame, why)) {
        v.clip->ReportUndecodable(why);
        DropStream(v);
        return false;
    }
    while (!s.idle.empty() && QueueNext(v, s.idle.back())) v.stream->idle.pop_back();
    // QueueNext frees the stream on failure but not at the clip's end, so the pointer tells the
    // two apart.
    return v.stream != nullptr;
}

// Decodes into one buffer and appends it to the source's queue. False means nothing was queued:
// either the clip has ended, or decoding failed and v.stream has been freed, so a caller must not
// use a reference to the stream before checking v.stream.
bool OpenAlDevice::QueueNext(Voice& v, ALuint buffer) {
    Stream& s = *v.stream;
    const AudioClip& clip = *v.clip;
    const int64_t length = s.decoder.format().frames;
    const int channels = clip.channels();
    const int frames = s.frames;
    // Scratch space shared by the voices; alBufferData copies out of it before the next use.
    decoded_.resize(static_cast<size_t>(frames) * channels);
    // A looping decoder may rest exactly at the end; the modulo makes that buffer start at 0.
    const int64_t start = s.decoder.position() % length;
    int64_t got = 0;
    std::string why;
    // For a looping clip of 10000 frames at position 8192 and a 4096-frame buffer, Read gives
    // 1808, Seek goes to 0 and Read gives the other 2288. A clip shorter than the buffer goes
    // round several times.
    while (got < frames) {
        if (s.decoder.position() >= length) {
            // The seam of a loop falls inside the buffer, so it plays without a gap.
            if (!v.params.loop || !s.decoder.Seek(0, why)) break;
        }
        const int64_t n = s.decoder.Read(decoded_.data() + got * channels, frames - got, why);
        if (n < 0) break;
        got += n;
    }
    // Only a failed Seek or Read sets the text; a plain end of clip leaves it empty.
    if (!why.empty()) {
        v.clip->ReportUndecodable(why);
        ReleaseSource(v.source, v.stream);
        return false;
    }
    if (got == 0) return false;
    // Uses `got`, not `frames`: the last buffer of a clip that does not loop is usually shorter.
    alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, decoded_.data(),
                 static_cast<ALsizei>(got * channels * static_cast<int64_t>(sizeof(int16_t))),
                 clip.sampleRate());
    alSourceQueueBuffers(v.source, 1, &buffer);
    // Mirrors the source's queue in the same order; RefillStreams and PlaybackTime depend on that.
    s.queued.push_back({buffer, start, static_cast<int>(got)});
    return true;
}

void OpenAlDevice::DropStream(Voice& v) {
    FreeStream(v.source, v.stream);
}

// Leaves the source stopped and detached, ready for another clip. A whole-clip buffer is only
// detached here and stays in the cache.
void OpenAlDevice::ReleaseSource(ALuint source, std::unique_ptr<Stream>& stream) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    FreeStream(source, stream);
}

// The source must already be stopped, so that clearing AL_BUFFER empties its queue; queued buffers
// cannot be deleted.
void OpenAlDevice::FreeStream(ALuint source, std::unique_ptr<Stream>& stream) {
    if (!stream) return;
    alSourcei(source, AL_BUFFER, 0);
    if (!stream->buffers.empty())
        alDeleteBuffers(static_cast<ALsizei>(stream->buffers.size()), stream->buffers.data());
    stream.reset();
}

// True once the decoder has nothing more to give, though queued buffers may still be sounding. A
// voice without a stream counts as ended.
bool OpenAlDevice::StreamEnded(const Voice& v) const {
    return !v.stream ||
           (v.stream->decoder.position() >= v.stream->decoder.format().frames && !v.params.loop);
}

// Takes played buffers off each voice's queue and fills them with the audio that follows. Tails
// are not refilled: they fade out on what they have queued.
void OpenAlDevice::RefillStreams() {
    bool current = false;
    for (Voice& v : voices_) {
        if (!v.stream) continue;
        if (!current) MakeCurrent();
        current = true;
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        Stream& s = *v.stream;
        // OpenAL unqueues from the head, so the front of s.queued is the same buffer.
        for (; processed > 0 && !s.queued.empty(); --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(v.source, 1, &buffer);
            s.queued.pop_front();
            s.idle.push_back(buffer);
        }
        while (!s.idle.empty() && QueueNext(v, s.idle.back())) s.idle.pop_back();
        if (!v.stream) continue;  // its audio failed: silent now
        // Playing a stopped source begins at the head of its queue, which is why played buffers
        // are taken off first.
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // Ran dry during a long frame: go on with what follows rather than fall silent.
        if (state == AL_STOPPED && !v.paused && !s.queued.empty()) alSourcePlay(v.source);
    }
}

void OpenAlDevice::Update(int voice, const VoiceParams& params) {
    Voice& v = voices_[static_cast<size_t>(voice)];
    if (params == v.params) return;
    MakeCurrent();
    Apply(v, params);
}

// Tells whether cutting the source now could be heard, and so whether Stop needs a fade.
bool OpenAlDevice::Sounding(const Voice& v) const {
    if (!v.clip || v.params.gain * v.level <= 0) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenAlDevice::Stop(int voice) {
    MakeCurrent();
    Voice& v = voices_[static_cast<size_t>(voice)];
    if (Sounding(v) && !spareSources_.empty()) {
        // The source plays on as a tail, fading out; the voice goes on with a fresh one.
        Tail& t = tails_.emplace_back();
        t.source = v.source;
        t.clip = std::move(v.clip);
        t.stream = std::move(v.stream);
        // Freezes the gain as heard at this moment: a gain of 0.8 at half fade gives 0.4, which
        // StepFades then scales down by the tail's own level.
        t.gain = std::max(v.params.gain, 0.0f) * v.level;
        v.source = spareSources_.back();
        spareSources_.pop_back();
        v.level = 1;
        // The spare still carries the properties of its last use, so everything is written. The
        // level is set before this because Apply multiplies by it.
        Apply(v, v.params, true);
    } else {
        ReleaseSource(v.source, v.stream);
    }
    v.clip.reset();
    v.paused = false;
    v.level = 1;
    v.fade = 0;
}

void OpenAlDevice::SetPaused(int voice, bool paused) {
    Voice& v = voices_[static_cast<size_t>(voice)];
    if (!v.clip || v.paused == paused) return;
    MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (paused) {
        // A source that is not playing has nothing to fade, so only the flag changes.
        if (state == AL_PLAYING) v.fade = -1;  // the source pauses once it has faded out
    } else if (v.fade < 0) {
        v.fade = 1;  // not yet paused: back up from where the fade-out got to
    } else if (state == AL_PAUSED) {
        v.fade = 1;  // from silence, as it was paused
        alSourcePlay(v.source);
    } else if (state == AL_INITIAL) {
        alSourcePlay(v.source);  // started held: it begins at its start, no fade wanted
    }
    // Changes at once, even though the source plays on until its fade-out ends; RefillStreams will
    // not restart a paused voice that runs dry.
    v.paused = paused;
}

bool OpenAlDevice::fading() const {
    if (!tails_.empty()) return true;
    for (const Voice& v : voices_)
        if (v.fade != 0) return true;
    return false;
}

// Moves each fade on by the time passed. With `seconds` at half of kFadeSeconds the step is 0.5:
// two calls take a level from 1 to 0 and the third pauses the source.
void OpenAlDevice::StepFades(float seconds) {
    if (!fading()) return;
    MakeCurrent();
    const float step = seconds / kFadeSeconds;
    for (Voice& v : voices_) {
        if (v.fade == 0) continue;
        if (v.fade < 0) {
            // Silent since the last step, so the mixer has played the fall to zero.
            if (v.level <= 0) {
                alSourcePause(v.source);
                v.fade = 0;
                continue;
            }
            v.level = std::max(v.level - step, 0.0f);
        } else {
            v.level = std::min(v.level + step, 1.0f);
            if (v.level >= 1) v.fade = 0;
        }
        alSourcef(v.source, AL_GAIN, std::max(v.params.gain, 0.0f) * v.level);
    }
    for (size_t i = 0; i < tails_.size();) {
        Tail& t = tails_[i];
        ALint state = AL_STOPPED;
        alGetSourcei(t.source, AL_SOURCE_STATE, &state);
        // A tail that has reached zero is kept until the next call, so its silence is heard before
        // the source stops. One that ran out of audio is released right away.
        if (t.level > 0 && state == AL_PLAYING) {
            t.level = std::max(t.level - step, 0.0f);
            alSourcef(t.source, AL_GAIN, t.gain * t.level);
            ++i;
            continue;
        }
        // Detaches the buffer before the tail's clip is let go, and the source returns to the
        // spares before its entry is overwritten.
        ReleaseSource(t.source, t.stream);
        spareSources_.push_back(t.source);
        // The last tail fills the gap, so i stays where it is to handle that one next.
        tails_[i] = std::move(tails_.back());
        tails_.pop_back();
    }
}

bool OpenAlDevice::IsFinished(int voice) const {
    const Voice& v = voices_[static_cast<size_t>(voice)];
    // A voice that was stopped or never started has no clip and is free.
    if (!v.clip) return true;
    MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // A stream stopped with audio still to come ran dry; the next refill restarts it.
    return state == AL_STOPPED && StreamEnded(v);
}

// Seconds into the clip. With queued buffers of 4096 frames starting at 8192 and 12288, an offset
// of 5000 falls 904 frames into the second, giving frame 13192. The modulo wraps a buffer that
// crosses the loop seam.
float OpenAlDevice::PlaybackTime(int voice) const {
    const Voice& v = voices_[static_cast<size_t>(voice)];
    if (!v.clip) return 0;
    MakeCurrent();
    if (v.stream) {
        // The source counts from the head of its queue; each buffer knows where it starts.
        ALfloat seconds = 0;
        alGetSourcef(v.source, AL_SEC_OFFSET, &seconds);
        const double rate = v.clip->sampleRate();
        const auto length = static_cast<double>(v.stream->decoder.format().frames);
        double offset = seconds * rate;
        for (const Stream::Queued& q : v.stream->queued) {
            if (offset < q.frames)
                return static_cast<float>(std::fmod(static_cast<double>(q.start) + offset, length) /
                                          rate);
            offset -= q.frames;
        }
        // The offset lies past the queue: the clip has played out, or nothing is queued yet.
        return StreamEnded(v) ? v.clip->length() : 0.0f;
    }
    ALfloat seconds = 0;
    alGetSourcef(v.source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenAlDevice::Seek(int voice, float seconds) {
    Voice& v = voices_[static_cast<size_t>(voice)];
    if (!v.clip) return;
    MakeCurrent();
    if (v.stream) {
        // Queued from a little before the point, so the resampler has the samples leading up to
        // it as it would in a whole buffer, then moved on to the point itself, fraction and all.
        constexpr int64_t kLeadIn = 64;
        const double rate = v.clip->sampleRate();
        const double at =
            std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(v.clip->length()));
        // Seeking to 2 s at 44100 Hz queues from frame 88136, and the source is then moved on by
        // 64 frames, about 1.45 ms. Near the start the lead-in shrinks to what there is.
        const int64_t from = std::max<int64_t>(static_cast<int64_t>(at * rate) - kLeadIn, 0);
        if (!RestartStream(v, from)) return;
        // Puts the source in its initial state, where the offset is held until it is played; a
        // paused voice waits there.
        alSourceRewind(v.source);
        alSourcef(v.source, AL_SEC_OFFSET, static_cast<ALfloat>(at - from / rate));
        if (!v.paused) alSourcePlay(v.source);
        return;
    }
    alSourcef(v.source, AL_SEC_OFFSET, std::max(seconds, 0.0f));
}

void OpenAlDevice::SetListener(const Vector3& position, const Quaternion& rotation) {
    MakeCurrent();
    const Vector3 at = rotation * kForward;
    const Vector3 up = rotation * kUp;
    // OpenAL wants the forward vector first, then up, in one array of six.
    const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlDevice::SetMasterGain(float gain) {
    MakeCurrent();
    // The listener's gain scales every source in the context, so the voices' own gains stay as
    // they are.
    alListenerf(AL_GAIN, std::max(gain, 0.0f));
}

}  // namespace engine
