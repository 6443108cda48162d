/*
 * Gives each sound in the scene's list an audio source of its own on Awake, then plays and stops
 * the sounds by name. The calls share one path: Find looks the entry up, and the call acts on the
 * entry's source or, for a one-shot, on the source the caller passes. An entry whose source is
 * missing is skipped without a warning.
 */
#include "audio/audio_manager.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace Audio {

engine::Ref<AudioManager> AudioManager::instance_;

// The latest registry to wake becomes the one Instance() returns.
void AudioManager::Awake() {
    instance_ = this;
    for (Sound& sound : sounds) {
        auto& source = gameObject().AddComponent<engine::AudioSource>();
        sound.audioSource = &source;
        source.playOnAwake = false;
        source.clip = sound.clip;
        source.volume = sound.volume;
    }
}

// Exact match; of two entries with one name the first wins. The pointer reaches into `sounds`, so
// it must not be kept across a change to that list.
Sound* AudioManager::Find(const std::string& name) {
    for (Sound& sound : sounds)
        if (sound.soundName == name) return &sound;
    engine::Log::Warning("Sound " + name + "not found");
    return nullptr;
}

void AudioManager::Play(const std::string& name) {
    Sound* sound = Find(name);
    if (!sound) return;
    engine::AudioSource* source = sound->audioSource.Get();
    if (!source) return;
    // Volume and clip are taken from the entry again, so edits made to it after Awake count from
    // the next Play.
    source->SetVolume(sound->volume);
    if (source->isPlaying()) source->Stop();
    source->clip = sound->clip;
    source->Play();
}

// Uses whatever clip and volume the source already has, from Awake or a later Play.
void AudioManager::PlayLoop(const std::string& name) {
    Sound* sound = Find(name);
    if (!sound) return;
    engine::AudioSource* source = sound->audioSource.Get();
    if (source && !source->isPlaying()) source->Play();
}

void AudioManager::Play(const std::string& name, bool /*dummyBool*/) {
    Sound* sound = Find(name);
    if (!sound) return;
    engine::AudioSource* source = sound->audioSource.Get();
    if (!source) return;
    // Set before the playing check, so a sound already under way changes volume without
    // restarting.
    source->SetVolume(sound->volume);
    if (!source->isPlaying()) source->Play();
}

void AudioManager::Stop(const std::string& name) {
    Sound* sound = Find(name);
    if (!sound) return;
    engine::AudioSource* source = sound->audioSource.Get();
    if (source && source->isPlaying()) source->Stop();
}

void AudioManager::Play(const std::string& name, engine::AudioSource* audioSource) {
    Sound* sound = Find(name);
    if (!sound) return;
    // No caller source: nothing to play it on (every caller passes one).
    if (!audioSource) return;
    // This stays set on the caller's source after the one-shot.
    audioSource->SetVolume(sound->volume);
    audioSource->PlayOneShot(sound->clip);
}

void PlayOn(const std::string& name, engine::AudioSource* source) {
    if (AudioManager* sounds = AudioManager::Instance()) sounds->Play(name, source);
}

void Sound::Reflect(engine::TypeBuilder<Sound>& type) {
    type.Field("soundName", &Sound::soundName);
    type.Field("clip", &Sound::clip);
    type.Field("volume", &Sound::volume).Range(0, 1);
    type.Field("audioSource", &Sound::audioSource).Hidden();
}

void AudioManager::Reflect(engine::TypeBuilder<AudioManager>& type) {
    type.Field("sounds", &AudioManager::sounds);
    // The casts pick one overload each; the one-shot overload is not registered.
    type.Method("Play",
                static_cast<void (AudioManager::*)(const std::string&)>(&AudioManager::Play));
    type.Method("PlayLoop", &AudioManager::PlayLoop);
    type.Method("Play",
                static_cast<void (AudioManager::*)(const std::string&, bool)>(&AudioManager::Play));
    type.Method("Stop", &AudioManager::Stop);
}

}  // namespace Audio

ENGINE_REGISTER_TYPE(Audio::Sound)
ENGINE_REGISTER_TYPE(Audio::AudioManager)
