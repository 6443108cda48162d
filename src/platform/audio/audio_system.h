// audio_system.h — the world's sound: a fixed pool of voices shared by every AudioSource (main
// clips and one-shots) and by clips played at a point, the listener, pausing as a set, and the
// master volume. The backend follows world.config().headless: the sound card (falling back to
// the loopback mix with a warning), or OpenAL Soft's loopback device, which renders the mix into
// memory in step with the frame loop; if OpenAL cannot start at all a silent backend keeps play
// state by the clock.
//
// Sound runs on unscaled time: a time scale of 0 does not hold it; the pause menu calls PauseAll
// as well. While an activity covers the app (World::Cover) every voice is held, ignorePause ones
// too, and each goes on from where it was once the cover is gone. At frame step 10 (order 1000,
// after cutscenes and animators started their sounds) every voice takes its source's position and
// volume, the listener takes its object's pose, the loopback backend renders the frame, and
// voices that played out are freed. Nothing is mixed until something listens (ListenToMix).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/sound_sheet.h"
#include "platform/core/facility.h"
#include "platform/core/math.h"

namespace engine {

class AudioClip;
class AudioListener;
class AudioSource;
class MixCapture;
class World;

// A voice lent to a source; stale once the voice is stopped, plays out or is taken over.
struct VoiceHandle {
    int index = -1;
    uint32_t generation = 0;
};

class AudioSystem : public Facility {
public:
    static constexpr int kVoiceCount = 32;
    static constexpr int kMixRate = 44100;

    explicit AudioSystem(World& world);
    ~AudioSystem() override;
    int Order() const override { return 1000; }
    void Advance(float dt, float unscaledDt) override;
    void BeforeSceneUnload() override;
    // The device keeps being fed while the app is covered; the voices are held meanwhile.
    bool RunsWhileCovered() const override { return true; }
    void OnAppCovered(bool covered) override;
    bool suspended() const { return suspended_; }

    // Holds every voice, one-shots included, except those of sources marked ignorePause (the
    // pause menu's own sounds). ResumeAll lets them go on; a source paused by its own Pause()
    // stays paused. A source started while all is paused waits for ResumeAll. isPlaying() stays
    // true through PauseAll: the clip is held with the whole mix, not stopped.
    void PauseAll();
    void ResumeAll();
    bool paused() const { return paused_; }

    // Master level, 0..1, over everything.
    void SetVolume(float volume);
    float volume() const { return volume_; }
    // The player's level, 0..1, for the clips of one channel (see SoundSheet).
    void SetChannelVolume(AudioChannel channel, float volume);
    float channelVolume(AudioChannel channel) const {
        return channelVolumes_[static_cast<size_t>(channel)];
    }

    // Plays `clip` once at a fixed world position, tied to no source; it is cut by a scene load.
    void PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const Vector3& position,
                         float volume = 1);

    AudioBackend backend() const { return device_->backend(); }
    // Swaps the backend, stopping every voice; false (and the silent backend) when it cannot open.
    bool UseBackend(AudioBackend backend);
    // The loopback backend mixes into memory only for a listener of the mix (a recording, a
    // level check): ListenToMix starts that, from the voices as they are, for as long as the
    // world lives (a backend swapped in later mixes too), and returns the mix. Null on the other
    // backends.
    MixCapture* ListenToMix();
    // The mix once listened to; else null.
    MixCapture* mix() { return device_->mix(); }
    int voiceCount() const { return static_cast<int>(voices_.size()); }
    int activeVoiceCount() const;
    // What sounds now, for captions: every started voice with its clip and mix parameters.
    struct Sounding {
        const AudioClip* clip;
        VoiceParams params;  // as the scene plays it, before the player's channel volumes
        bool held;           // paused with the mix or by its source: not heard right now
        uint64_t started;    // start order
    };
    void Soundings(std::vector<Sounding>& out) const;
    // The listener heard from: the one enabled last. None: the origin, looking along -Z.
    const AudioListener* listener() const {
        return listeners_.empty() ? nullptr : listeners_.back();
    }

private:
    friend class AudioSource;
    friend class AudioListener;

    struct Voice {
        uint32_t generation = 0;
        bool active = false;
        AudioSource* owner = nullptr;  // null: a clip played at a point
        bool oneShot = false;
        float scale = 1;            // one-shot volume scale, or the point clip's volume
        bool sourcePaused = false;  // by its source's Pause()
        bool held = false;          // paused on the device: by its source, PauseAll or a cover
        uint64_t started = 0;       // start order, to take over the oldest one-shot
        VoiceParams params;         // as the device plays it
        VoiceParams scene;  // before the channel's volume; for a point clip, what it was given
        std::shared_ptr<const AudioClip> clip;
    };

    // For AudioSource.
    VoiceHandle StartVoice(AudioSource& owner, const std::shared_ptr<AudioClip>& clip, bool oneShot,
                           float scale);
    void StopVoice(VoiceHandle& handle);
    void StopVoicesOf(const AudioSource& owner);
    bool AnyVoiceOf(const AudioSource& owner) const;  // main clip or one-shot still sounding
    void RefreshVoicesOf(const AudioSource& owner);
    void SetVoicePaused(VoiceHandle handle, bool paused);
    bool VoicePlaying(VoiceHandle handle) const;  // started and not played out; may be held
    bool VoicePaused(VoiceHandle handle) const;   // by its source
    float VoiceTime(VoiceHandle handle) const;
    // For AudioListener.
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);

    const Voice* Find(VoiceHandle handle) const;
    int AcquireVoice();
    void Release(int index);
    void ApplyHold(int index);
    // The voice's parameters as its source (or point) sets them, then with the channel's volume.
    VoiceParams SceneParamsOf(const Voice& v) const;
    VoiceParams Mixed(const Voice& v, VoiceParams scene) const;
    void Start(int index, const std::shared_ptr<AudioClip>& clip);

    World& world_;
    bool suspended_ = false;  // the app is covered
    std::unique_ptr<AudioDevice> device_;
    std::vector<Voice> voices_;
    std::vector<AudioListener*> listeners_;
    uint64_t startCounter_ = 0;
    float volume_ = 1;
    std::array<float, 3> channelVolumes_{1, 1, 1};
    bool paused_ = false;
    bool warnedBusy_ = false;
    bool warnedListeners_ = false;
    bool mixListened_ = false;
};

}  // namespace engine
