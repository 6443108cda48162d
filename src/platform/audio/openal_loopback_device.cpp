/*
 * Sends each voice call down one of two routes, chosen by listening_. Until Listen succeeds, calls
 * go to clock_ for the timing and are mirrored in waiting_, while the listener pose and master
 * gain are simply stored. Listen then opens the mixer, replays those records into the OpenAlDevice
 * base and switches the route, which nothing here switches back. From then on Advance renders each
 * frame's sound into mix_. Instances come from Open, which fills in the entry points that
 * OpenMixer and Advance call through.
 */
#include "platform/audio/openal_loopback_device.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace engine {

std::unique_ptr<OpenAlLoopbackDevice> OpenAlLoopbackDevice::Open(int sampleRate, int voices,
                                                                 std::string& error) {
    // A null device asks about the library itself, so no device has to be open for the check.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "OpenAL has no ALC_SOFT_loopback";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) {
        error = "OpenAL lacks the loopback entry points";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it; new inside a member can.
    std::unique_ptr<OpenAlLoopbackDevice> d(new OpenAlLoopbackDevice(sampleRate, voices));
    d->open_ = open;
    d->supported_ = supported;
    d->render_ = render;
    return d;
}

// The sample format has to be settled before Init, because the context attributes state it. Init
// takes the device over and closes it on failure, so only the format check ahead of it closes the
// device by hand.
bool OpenAlLoopbackDevice::OpenMixer(std::string& error) {
    const int sampleRate = mix_.sampleRate();
    ALCdevice* device = open_(nullptr);
    if (!device) {
        error = "alcLoopbackOpenDeviceSOFT failed";
        return false;
    }
    // Float output: no dither, so silence renders as exact zeros.
    floatOutput_ = supported_(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT);
    if (!floatOutput_ && !supported_(device, sampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        alcCloseDevice(device);
        error = "the loopback device renders neither float nor 16-bit stereo at " +
                std::to_string(sampleRate) + " Hz";
        return false;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 floatOutput_ ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,  // plain stereo panning, the same on every machine
                                 ALC_FALSE,
                                 0};
    if (!Init(device, attributes, clock_.voiceCount(), error)) return false;
    // The qualified call counts the sources the mixer really has. The override reports the clock's
    // count, so an unqualified call would compare that number with itself.
    if (OpenAlDevice::voiceCount() < clock_.voiceCount()) {
        error = "the loopback mixer gives too few voices";
        return false;
    }
    // Qualified because listening_ is still false here: the overrides would only store the values
    // again.
    OpenAlDevice::SetMasterGain(gain_);
    OpenAlDevice::SetListener(listenerPosition_, listenerRotation_);
    return true;
}

void OpenAlLoopbackDevice::SetListener(const Vector3& position, const Quaternion& rotation) {
    if (listening_) return OpenAlDevice::SetListener(position, rotation);
    listenerPosition_ = position;
    listenerRotation_ = rotation;
}

void OpenAlLoopbackDevice::SetMasterGain(float gain) {
    if (listening_) return OpenAlDevice::SetMasterGain(gain);
    gain_ = gain;
}

// The voice number indexes waiting_ unchecked, so it must be at least 0 and below the count given
// to Open.
void OpenAlLoopbackDevice::Start(int voice, const std::shared_ptr<const AudioClip>& clip,
                                 const VoiceParams& params, bool paused) {
    if (listening_) return OpenAlDevice::Start(voice, clip, params, paused);
    clock_.Start(voice, clip, params, paused);
    waiting_[static_cast<size_t>(voice)] = {clip, params, paused};
}

void OpenAlLoopbackDevice::Update(int voice, const VoiceParams& params) {
    if (listening_) return OpenAlDevice::Update(voice, params);
    clock_.Update(voice, params);
    waiting_[static_cast<size_t>(voice)].params = params;
}

void OpenAlLoopbackDevice::Stop(int voice) {
    if (listening_) return OpenAlDevice::Stop(voice);
    clock_.Stop(voice);
    // Emptying the record lets go of the clip, and the null clip makes Listen pass this voice
    // over.
    waiting_[static_cast<size_t>(voice)] = {};
}

void OpenAlLoopbackDevice::SetPaused(int voice, bool paused) {
    if (listening_) return OpenAlDevice::SetPaused(voice, paused);
    clock_.SetPaused(voice, paused);
    waiting_[static_cast<size_t>(voice)].paused = paused;
}

bool OpenAlLoopbackDevice::IsFinished(int voice) const {
    return listening_ ? OpenAlDevice::IsFinished(voice) : clock_.IsFinished(voice);
}

float OpenAlLoopbackDevice::PlaybackTime(int voice) const {
    return listening_ ? OpenAlDevice::PlaybackTime(voice) : clock_.PlaybackTime(voice);
}

// Repeated calls return the same capture. A failure is remembered, so the mixer is tried and the
// warning logged only once.
MixCapture* OpenAlLoopbackDevice::Listen() {
    if (listening_) return &mix_;
    if (mixerFailed_) return nullptr;
    std::string error;
    if (!OpenMixer(error)) {
        mixerFailed_ = true;
        Log::Warning("audio: " + error + "; there is no mix to listen to");
        return nullptr;
    }
    listening_ = true;
    for (size_t i = 0; i < waiting_.size(); ++i) {
        Waiting& w = waiting_[i];
        const int voice = static_cast<int>(i);
        // A clip that has already run out by the clock is not handed over, so it does not sound
        // again.
        if (w.clip && !clock_.IsFinished(voice)) {
            // Started held, so it picks up where its clock is rather than from the top.
            OpenAlDevice::Start(voice, w.clip, w.params, /*paused=*/true);
            Seek(voice, clock_.PlaybackTime(voice));
            if (!w.paused) OpenAlDevice::SetPaused(voice, false);
        }
        // Done for every voice, moved or not: the mixer now holds the play state, and a leftover
        // record would keep its clip alive.
        clock_.Stop(voice);
        w = {};
    }
    return &mix_;
}

void OpenAlLoopbackDevice::Advance(float unscaledDt) {
    if (!listening_) {
        clock_.Advance(unscaledDt);
        return;
    }
    // At 44100 Hz a step of 0.016 s wants about 705.6 frames: 705 are rendered and 0.6 carried, so
    // the next such step wants 706.2 and renders 706. Without the carry the mix would slowly fall
    // behind the game. A total of zero or less renders nothing and clears the carry.
    const double wanted = static_cast<double>(unscaledDt) * mix_.sampleRate() + carry_;
    const int frames = wanted > 0 ? static_cast<int>(std::floor(wanted)) : 0;
    carry_ = wanted > 0 ? wanted - frames : 0;
    std::span<float> out = mix_.BeginBlock(frames);
    // In slices, refilling the streams before each, so a long frame never runs a stream dry.
    // While a stop or a pause fades, in slices short enough that the gain falls smoothly.
    for (int done = 0; done < frames;) {
        RefillStreams();
        // fading() is asked again for every slice, so long slices return as soon as the fades end.
        // At 44100 Hz a fade of 0.015 s spans about 661 frames, or some ten slices of 64.
        const int n = std::min(frames - done, fading() ? kFadeSliceFrames : kSliceFrames);
        // Stepped by the slice's own length and before it is rendered, so the new gain applies to
        // these n frames.
        StepFades(static_cast<float>(n) / static_cast<float>(mix_.sampleRate()));
        float* at = out.data() + static_cast<size_t>(done) * MixCapture::kChannels;
        if (floatOutput_) {
            render_(device_, at, n);
        } else {
            shortBlock_.resize(static_cast<size_t>(n) * MixCapture::kChannels);
            render_(device_, shortBlock_.data(), n);
            // Scales to -1 up to just under 1: -32768 becomes -1.0 and 16384 becomes 0.5.
            for (size_t i = 0; i < shortBlock_.size(); ++i) at[i] = shortBlock_[i] / 32768.0f;
        }
        done += n;
    }
    mix_.CommitBlock();
}

}  // namespace engine
