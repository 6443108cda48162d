/*
 * Turns an object's sound settings into requests to the world's AudioSystem, which owns the
 * voices. Play keeps the main clip's voice handle in main_, and Stop, Pause, UnPause and the
 * playback queries act through it; one-shots keep no handle and are reached by their owner
 * instead. The system is looked up at the first play that passes CanPlay, so before that there are
 * no voices to act on and the queries answer false or 0.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {

void AudioSource::Reflect(TypeBuilder<AudioSource>& type) {
    type.Field("clip", &AudioSource::clip);
    type.Field("volume", &AudioSource::volume).Range(0, 1);
    type.Field("loop", &AudioSource::loop);
    type.Field("playOnAwake", &AudioSource::playOnAwake);
    type.Field("spatialBlend", &AudioSource::spatialBlend).Range(0, 1);
    type.Field("minDistance", &AudioSource::minDistance).Range(0.01, 100000);
    type.Field("maxDistance", &AudioSource::maxDistance).Range(0.01, 100000);
    type.Field("rolloffMode", &AudioSource::rolloffMode);
    type.Field("ignorePause", &AudioSource::ignorePause);
    type.Method("Play", &AudioSource::Play);
    type.Method("Stop", &AudioSource::Stop);
    type.Method("Pause", &AudioSource::Pause);
    type.Method("UnPause", &AudioSource::UnPause);
    type.Method("SetVolume", &AudioSource::SetVolume);
}

AudioSource::~AudioSource() {
    // Normally OnDisable has stopped everything; a source never woken may still hold voices.
    if (system_) system_->StopVoicesOf(*this);
}

AudioSystem& AudioSource::System() {
    if (!system_) system_ = &gameObject().world().GetFacility<AudioSystem>();
    return *system_;
}

bool AudioSource::CanPlay(const char* what, const AudioClip* which) const {
    if (!which) {
        Log::Warning(std::string("audio: ") + what + " on '" + gameObject().path() +
                     "' without a clip");
        return false;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning(std::string("audio: ") + what + " on '" + gameObject().path() +
                     "', which is inactive or disabled");
        return false;
    }
    return true;
}

void AudioSource::Play() {
    if (!CanPlay("Play", clip.get())) return;
    AudioSystem& sys = System();
    // Stopping first gives the old voice back, so a restart finds a free one even when main clips
    // hold all the rest, and the clip never sounds twice.
    sys.StopVoice(main_);
    main_ = sys.StartVoice(*this, clip, false, 1);
    if (Log::Tracing())
        Log::Info("sound '" + clip->name() + "' plays on '" + gameObject().path() + "'");
}

void AudioSource::Stop() {
    if (system_) system_->StopVoice(main_);
}

bool AudioSource::isSounding() const {
    return system_ && system_->AnyVoiceOf(*this);
}

void AudioSource::StopAll() {
    if (!system_) return;
    // This clears main_ as well; the next call is left with the one-shots.
    system_->StopVoice(main_);
    system_->StopVoicesOf(*this);
}

void AudioSource::Pause() {
    if (system_) system_->SetVoicePaused(main_, true);
}

void AudioSource::UnPause() {
    if (system_) system_->SetVoicePaused(main_, false);
}

bool AudioSource::isPlaying() const {
    // VoicePaused knows only this source's own Pause, which is why a clip held by PauseAll still
    // counts as playing.
    return system_ && system_->VoicePlaying(main_) && !system_->VoicePaused(main_);
}

bool AudioSource::isPaused() const {
    return system_ && system_->VoicePlaying(main_) && system_->VoicePaused(main_);
}

float AudioSource::playbackTime() const {
    return system_ && system_->VoicePlaying(main_) ? system_->VoiceTime(main_) : 0;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!CanPlay("PlayOneShot", oneShot.get())) return;
    // The scale has no upper limit: 2 doubles the source's volume, while a negative one becomes 0.
    System().StartVoice(*this, oneShot, true, std::max(volumeScale, 0.0f));
    if (Log::Tracing())
        Log::Info("sound '" + oneShot->name() + "' plays once on '" + gameObject().path() + "'");
}

void AudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    if (system_) system_->RefreshVoicesOf(*this);
}

void AudioSource::OnEnable() {
    // The clip is tested here so that a source without one stays quiet, where Play would log a
    // warning.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // Nothing remembers the position in the clip: enabling again starts it from the beginning, and
    // only with playOnAwake.
    if (system_) system_->StopVoicesOf(*this);
    main_ = {};
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::AudioSource)
