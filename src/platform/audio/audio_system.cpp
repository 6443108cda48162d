/*
 * Shares a fixed pool of device voices among audio sources and sounds placed at a point in the
 * world. A start takes a slot from AcquireVoice, fills it in and passes it to the device; each
 * frame Advance updates the listener and the active voices, moves the device on and releases what
 * has played out. Slot i of voices_ is voice i of the device, so both must have the same size.
 * Sources hold an index with a generation, which Release raises so that old handles stop matching.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/null_audio_device.h"
#include "platform/audio/openal_device.h"
#include "platform/audio/openal_loopback_device.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {
namespace {

std::unique_ptr<AudioDevice> OpenBackend(AudioBackend backend, std::string& error) {
    switch (backend) {
        case AudioBackend::Device:
            return OpenAlDevice::OpenDefault(AudioSystem::kVoiceCount, error);
        case AudioBackend::Loopback:
            return OpenAlLoopbackDevice::Open(AudioSystem::kMixRate, AudioSystem::kVoiceCount,
                                              error);
        case AudioBackend::Null:
            return std::make_unique<NullAudioDevice>(AudioSystem::kVoiceCount);
    }
    return nullptr;
}

}  // namespace

// Tries the sound card unless the world is headless, then mixing into memory, then silence, so the
// rest of the class can use device_ without a null check. Taking suspended_ from the world makes
// sounds started while the frame is held begin held.
AudioSystem::AudioSystem(World& world) : world_(world), suspended_(world.frameHeld()) {
    std::string error;
    if (!world.config().headless) {
        device_ = OpenBackend(AudioBackend::Device, error);
        if (!device_) Log::Warning("audio: " + error + "; mixing into memory instead");
    }
    if (!device_) {
        device_ = OpenBackend(AudioBackend::Loopback, error);
        if (!device_) Log::Warning("audio: " + error + "; sound is off");
    }
    if (!device_) device_ = OpenBackend(AudioBackend::Null, error);
    voices_.resize(static_cast<size_t>(device_->voiceCount()));
    Log::Info(std::string("audio: ") + AudioBackendName(device_->backend()) + ", " +
              std::to_string(voices_.size()) + " voices");
}

AudioSystem::~AudioSystem() = default;

bool AudioSystem::UseBackend(AudioBackend backend) {
    // The voices must be stopped on the old device while it still exists; what was playing does
    // not carry over to the new one.
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].active) Release(static_cast<int>(i));
    std::string error;
    std::unique_ptr<AudioDevice> next = OpenBackend(backend, error);
    const bool ok = next != nullptr;
    // A failed switch still replaces the device, with the silent one, and the caller learns of it
    // from the false result.
    if (!ok) {
        Log::Warning("audio: " + error + "; sound is off");
        next = OpenBackend(AudioBackend::Null, error);
    }
    device_ = std::move(next);
    // A new device knows none of the earlier settings, so they are given again. Channel volumes
    // need no such step, being part of each voice's gain.
    device_->SetMasterGain(volume_);
    if (mixListened_) device_->Listen();
    // Handles keep their generations, so every one given out before stays stale.
    voices_.resize(static_cast<size_t>(device_->voiceCount()));
    return ok;
}

MixCapture* AudioSystem::ListenToMix() {
    // Remembered even when this device returns null, so that UseBackend starts listening on the
    // next one.
    mixListened_ = true;
    return device_->Listen();
}

int AudioSystem::activeVoiceCount() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

void AudioSystem::Soundings(std::vector<Sounding>& out) const {
    out.clear();
    // Reports v.scene, the level before the channel's volume, and includes held voices. The clip
    // pointers are borrowed from the voices, so use them before a release can drop the clip.
    for (const Voice& v : voices_)
        if (v.active && v.clip) out.push_back({v.clip.get(), v.scene, v.held, v.started});
}

// --- voices ------------------------------------------------------------------------------------

const AudioSystem::Voice* AudioSystem::Find(VoiceHandle handle) const {
    if (handle.index < 0 || handle.index >= static_cast<int>(voices_.size())) return nullptr;
    const Voice& v = voices_[static_cast<size_t>(handle.index)];
    // The slot may have gone to another sound since: a handle of generation 4 no longer matches
    // once Release has made it 5.
    return v.active && v.generation == handle.generation ? &v : nullptr;
}

// Returns a free slot, else the oldest one-shot's after cutting it, else -1 when main clips hold
// every voice. The slot is not active until Start, so the caller must start it before acquiring
// another.
int AudioSystem::AcquireVoice() {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (!voices_[i].active) return static_cast<int>(i);
    // All busy: cut the oldest one-shot (main clips are never taken over).
    int oldest = -1;
    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        // `started` comes from a counter that rises with each start, so the smallest is the
        // oldest: of 12, 7 and 9, the voice with 7 is cut. Idle slots need no test, as the loop
        // above found none.
        if (v.oneShot && (oldest < 0 || v.started < voices_[static_cast<size_t>(oldest)].started))
            oldest = static_cast<int>(i);
    }
    if (oldest >= 0) {
        Release(oldest);
    } else if (!warnedBusy_) {
        warnedBusy_ = true;
        Log::Warning("audio: all " + std::to_string(voices_.size()) +
                     " voices hold main clips; a clip was dropped");
    }
    return oldest;
}

// Raising the generation here, not at the next start, makes handles stale as soon as the voice is
// given back. Clearing the owner matters too, since the source may be about to be destroyed.
void AudioSystem::Release(int index) {
    Voice& v = voices_[static_cast<size_t>(index)];
    device_->Stop(index);
    v.active = false;
    v.owner = nullptr;
    v.clip.reset();
    ++v.generation;
}

// Reads the source's fields afresh, which is how a value written during play reaches the voice. A
// voice without an owner keeps the scene that PlayClipAtPoint wrote.
VoiceParams AudioSystem::SceneParamsOf(const Voice& v) const {
    if (!v.owner) return v.scene;
    const AudioSource& s = *v.owner;
    VoiceParams p;
    // Only the volume is clamped: 0.5 with a scale of 3 gives a gain of 1.5.
    p.gain = std::clamp(s.volume, 0.0f, 1.0f) * v.scale;
    p.loop = !v.oneShot && s.loop;
    p.spatial = s.spatialBlend >= 0.5f;
    p.position = s.transform().position();
    // The minimum is settled first, as the maximum is then raised to it: 5 and 2 become 5 and 5.
    // DistanceGain relies on this order for its clamp, and on a minimum above zero for its
    // division.
    p.minDistance = std::max(s.minDistance, 0.01f);
    p.maxDistance = std::max(s.maxDistance, p.minDistance);
    p.rolloff = s.rolloffMode;
    return p;
}

// Works on a copy, so v.scene keeps the level before the channel. A gain of 0.8 on a channel at
// 0.5 plays at 0.4, and a later channel change starts from 0.8 again.
VoiceParams AudioSystem::Mixed(const Voice& v, VoiceParams scene) const {
    if (v.clip) scene.gain *= channelVolume(v.clip->channel());
    return scene;
}

// The caller sets owner, oneShot and scale first, and for a point clip the scene too, because the
// parameters and the hold are worked out from them here.
void AudioSystem::Start(int index, const std::shared_ptr<AudioClip>& clip) {
    Voice& v = voices_[static_cast<size_t>(index)];
    v.active = true;
    v.sourcePaused = false;
    v.started = ++startCounter_;
    v.clip = clip;
    v.scene = SceneParamsOf(v);
    v.params = Mixed(v, v.scene);
    // A sound started during a pause is handed over already held and waits for ApplyHold to let it
    // go. The source's own pause was cleared above, so it plays no part.
    v.held = suspended_ || (paused_ && !(v.owner && v.owner->ignorePause));
    device_->Start(index, clip, v.params, v.held);
}

VoiceHandle AudioSystem::StartVoice(AudioSource& owner, const std::shared_ptr<AudioClip>& clip,
                                    bool oneShot, float scale) {
    const int index = AcquireVoice();
    if (index < 0) return {};
    Voice& v = voices_[static_cast<size_t>(index)];
    v.owner = &owner;
    v.oneShot = oneShot;
    v.scale = scale;
    Start(index, clip);
    return {index, v.generation};
}

// No handle is given out and no source owns the voice, so it cannot be stopped alone: it ends by
// playing out, by being cut for another sound, at a scene unload or at a change of backend.
void AudioSystem::PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const Vector3& position,
                                  float volume) {
    if (!clip) return;
    const int index = AcquireVoice();
    if (index < 0) return;
    Voice& v = voices_[static_cast<size_t>(index)];
    v.owner = nullptr;
    v.oneShot = true;
    v.scale = std::clamp(volume, 0.0f, 1.0f);
    // The slot may still hold the scene of its previous sound, so it starts from the defaults.
    v.scene = VoiceParams{};
    v.scene.gain = v.scale;
    v.scene.spatial = true;
    v.scene.position = position;
    Start(index, clip);
}

void AudioSystem::StopVoice(VoiceHandle& handle) {
    // A stale handle must not release the sound that now has its slot; it is cleared all the same.
    if (Find(handle)) Release(handle.index);
    handle = {};
}

void AudioSystem::StopVoicesOf(const AudioSource& owner) {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].active && voices_[i].owner == &owner) Release(static_cast<int>(i));
}

bool AudioSystem::AnyVoiceOf(const AudioSource& owner) const {
    // A clip that has played out keeps its slot active until the next Advance, so the device is
    // asked as well.
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].active && voices_[i].owner == &owner &&
            !device_->IsFinished(static_cast<int>(i)))
            return true;
    return false;
}

void AudioSystem::RefreshVoicesOf(const AudioSource& owner) {
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.active || v.owner != &owner) continue;
        v.scene = SceneParamsOf(v);
        v.params = Mixed(v, v.scene);
        device_->Update(static_cast<int>(i), v.params);
    }
}

void AudioSystem::ApplyHold(int index) {
    Voice& v = voices_[static_cast<size_t>(index)];
    // The reasons for a hold are stored apart and combined here, so lifting one does not resume a
    // voice another still holds. ignorePause exempts a voice from PauseAll alone, not from the
    // covered app, and a point clip, having no owner, cannot be exempt.
    const bool hold =
        v.sourcePaused || suspended_ || (paused_ && !(v.owner && v.owner->ignorePause));
    if (hold == v.held) return;
    v.held = hold;
    device_->SetPaused(index, hold);
}

void AudioSystem::SetVoicePaused(VoiceHandle handle, bool paused) {
    if (!Find(handle)) return;
    voices_[static_cast<size_t>(handle.index)].sourcePaused = paused;
    ApplyHold(handle.index);
}

bool AudioSystem::VoicePlaying(VoiceHandle handle) const {
    return Find(handle) && !device_->IsFinished(handle.index);
}

bool AudioSystem::VoicePaused(VoiceHandle handle) const {
    const Voice* v = Find(handle);
    return v && v->sourcePaused;
}

float AudioSystem::VoiceTime(VoiceHandle handle) const {
    return Find(handle) ? device_->PlaybackTime(handle.index) : 0;
}

// --- the set -----------------------------------------------------------------------------------

void AudioSystem::PauseAll() {
    // Start reads this flag too, so sounds begun during the pause also wait for ResumeAll.
    paused_ = true;
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].active) ApplyHold(static_cast<int>(i));
}

void AudioSystem::ResumeAll() {
    paused_ = false;
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].active) ApplyHold(static_cast<int>(i));
}

void AudioSystem::OnAppCovered(bool covered) {
    suspended_ = covered;
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].active) ApplyHold(static_cast<int>(i));
}

void AudioSystem::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    device_->SetMasterGain(volume_);
}

void AudioSystem::SetChannelVolume(AudioChannel channel, float volume) {
    channelVolumes_[static_cast<size_t>(channel)] = std::clamp(volume, 0.0f, 1.0f);
    // Every voice of the channel hears it now, not at the next frame's update.
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.active || !v.clip || v.clip->channel() != channel) continue;
        v.params = Mixed(v, v.scene);
        device_->Update(static_cast<int>(i), v.params);
    }
}

// --- listeners ---------------------------------------------------------------------------------

void AudioSystem::AddListener(AudioListener& listener) {
    // Removing it first keeps a listener on the list once and moves it to the end, as the one
    // enabled last.
    RemoveListener(listener);
    listeners_.push_back(&listener);
    if (listeners_.size() > 1 && !warnedListeners_) {
        warnedListeners_ = true;
        Log::Warning("audio: " + std::to_string(listeners_.size()) +
                     " audio listeners are enabled; hearing from '" + listener.gameObject().path() +
                     "'");
    }
}

void AudioSystem::RemoveListener(AudioListener& listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener),
                     listeners_.end());
}

// --- frame -------------------------------------------------------------------------------------

void AudioSystem::Advance(float dt, float unscaledDt) {
    if (const AudioListener* l = listener())
        device_->SetListener(l->transform().position(), l->transform().rotation());
    else
        device_->SetListener({0, 0, 0}, Quaternion{1, 0, 0, 0});
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.active) continue;
        v.scene = SceneParamsOf(v);
        const VoiceParams mixed = Mixed(v, v.scene);
        // A point clip changes only with a channel's volume.
        if (!v.owner && mixed == v.params) continue;
        // An unchanged point clip skips ApplyHold as well; its hold depends only on flags whose
        // setters apply it at once.
        v.params = mixed;
        device_->Update(static_cast<int>(i), v.params);
        ApplyHold(static_cast<int>(i));  // ignorePause may have changed
    }
    // The device moves on before the check below, so a clip that ends in this frame gives its
    // voice back now.
    device_->Advance(unscaledDt);
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].active && device_->IsFinished(static_cast<int>(i)))
            Release(static_cast<int>(i));
}

// Voices with an owner are left to their source, which stops them when it is disabled or
// destroyed; point clips have nobody else to end them.
void AudioSystem::BeforeSceneUnload() {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].active && !voices_[i].owner) Release(static_cast<int>(i));
}

}  // namespace engine
