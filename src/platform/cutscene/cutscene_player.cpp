/*
 * Plays timelines that switch objects on and off, move them, fade the screen, play sounds and fire
 * signals. CutsceneSystem holds the playing CutscenePlayers and advances each one; Play registers
 * a player there and Stop takes it out. An advance moves the player's clock, applies the tracks
 * for that time, then plays the due sounds and fires the due signals, which may stop or restart
 * the player. Awake has to run first, because it builds the sorted orders that the sound and
 * signal cursors walk. The Reflect functions describe the data to the type registry.
 */
#include "platform/cutscene/cutscene_player.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/cutscene/cutscene_system.h"
#include "platform/ui/ui_system.h"

namespace engine {

// Sorts indices, so the timeline itself keeps its order. Signals at times 2, 0.5, 2 give the order
// 1, 0, 2: those with equal times fire as listed.
void CutscenePlayer::Awake() {
    signalOrder_.resize(timeline.signals.size());
    for (size_t i = 0; i < signalOrder_.size(); ++i) signalOrder_[i] = i;
    std::stable_sort(signalOrder_.begin(), signalOrder_.end(), [this](size_t a, size_t b) {
        return timeline.signals[a].time < timeline.signals[b].time;
    });
    soundOrder_.resize(timeline.sounds.size());
    for (size_t i = 0; i < soundOrder_.size(); ++i) soundOrder_[i] = i;
    std::stable_sort(soundOrder_.begin(), soundOrder_.end(), [this](size_t a, size_t b) {
        return timeline.sounds[a].time < timeline.sounds[b].time;
    });
    if (playOnAwake) Play();
}

// Also covers destruction, as the world calls OnDisable on an enabled component before its
// OnDestroy, so the screen is given back.
void CutscenePlayer::OnDisable() {
    Stop();
}

// Calling this during play restarts from time 0 without registering or taking the screen again, so
// the single release in Stop still matches. On an inactive object it does nothing.
void CutscenePlayer::Play() {
    if (!gameObject().activeInHierarchy()) return;
    time_ = 0;
    nextSignal_ = 0;
    nextSound_ = 0;
    ++playCount_;
    if (Log::Tracing()) Log::Info("cutscene '" + gameObject().path() + "' plays");
    if (!playing_) {
        gameObject().world().GetFacility<CutsceneSystem>().Register(this);
        if (ownsScreen) gameObject().world().GetFacility<UISystem>().TakeScreen();
    }
    // Set before Evaluate, which may deactivate this very object; the OnDisable that follows must
    // find it playing in order to stop it.
    playing_ = true;
    // Shows the poses of time 0 at once. Sounds and signals at time 0 wait for the next Advance.
    Evaluate();
}

// Objects and fade stay as last evaluated; nothing is put back to its state before the cutscene.
void CutscenePlayer::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (Log::Tracing())
        Log::Info("cutscene '" + gameObject().path() + "' " +
                  (time_ >= timeline.duration ? "ended" : "stopped"));
    gameObject().world().GetFacility<CutsceneSystem>().Unregister(this);
    if (ownsScreen) gameObject().world().GetFacility<UISystem>().GiveScreenBack();
}

void CutscenePlayer::PlaySoundsUpTo(float t) {
    while (nextSound_ < soundOrder_.size() && timeline.sounds[soundOrder_[nextSound_]].time <= t) {
        // The cursor moves on even when the source is gone or the clip is unset, so such a cue is
        // dropped, not retried.
        const SoundCue& cue = timeline.sounds[soundOrder_[nextSound_++]];
        if (AudioSource* source = cue.source.Get(); source && cue.clip)
            source->PlayOneShot(cue.clip, cue.volume);
    }
}

void CutscenePlayer::FireSignalsUpTo(float t) {
    // Play raises playCount_ and resets the cursor. Without this check, a signal that restarts the
    // cutscene at t = 5 would let the loop fire the new run's signals up to 5 at once.
    uint32_t play = playCount_;
    while (playing_ && play == playCount_ && nextSignal_ < signalOrder_.size() &&
           timeline.signals[signalOrder_[nextSignal_]].time <= t) {
        const TimelineSignal& s = timeline.signals[signalOrder_[nextSignal_++]];
        s.bindings.Invoke();  // may stop or restart this cutscene
    }
}

void CutscenePlayer::Advance(float dt) {
    if (!playing_) return;
    // The clamp makes the last step land exactly on the end: 9.95 + 0.1 with duration 10 gives 10,
    // so cues at 10 still fire. Cues timed after the duration are never reached.
    time_ = std::min(time_ + dt, timeline.duration);
    Evaluate();
    uint32_t play = playCount_;
    PlaySoundsUpTo(time_);
    FireSignalsUpTo(time_);
    // A signal that restarted the cutscene keeps it playing.
    if (playing_ && play == playCount_ && time_ >= timeline.duration) Stop();
}

namespace {
// Needed because inside CutscenePlayer::Evaluate the member's name hides the free easing function
// Evaluate.
float Smooth(float t) {
    return Evaluate(Ease::InOutSine, t);
}
}  // namespace

// Works from time_ alone, with no memory of earlier calls, so a restart or a long step gives the
// right state directly.
void CutscenePlayer::Evaluate() {
    for (const ActivationTrack& a : timeline.activations)
        if (GameObject* go = a.target.Get()) go->SetActive(time_ >= a.start && time_ < a.end);

    for (const TransformTrack& track : timeline.transforms) {
        GameObject* go = track.target.Get();
        if (!go || track.keys.empty()) continue;
        const auto& keys = track.keys;
        // Finds the last key at or before time_, which needs keys in ascending time. Before the
        // first key its pose is held, and after the last key that one's.
        size_t i = 0;
        while (i + 1 < keys.size() && keys[i + 1].time <= time_) ++i;
        Vector3 pos = keys[i].position;
        Quaternion rot = EulerToQuaternion(keys[i].rotation);
        if (i + 1 < keys.size() && time_ > keys[i].time) {
            float span = keys[i + 1].time - keys[i].time;
            // With keys at 2 and 4, time 2.5 gives u = 0.25, so x going from 0 to 8 reads 2, or
            // about 1.17 when smoothed.
            float u = span > 0 ? (time_ - keys[i].time) / span : 1.0f;
            if (track.smooth) u = Smooth(u);
            pos = glm::mix(keys[i].position, keys[i + 1].position, u);
            // Blending quaternions takes the shorter way round, so a turn of more than half a
            // circle needs keys in between.
            rot = glm::slerp(rot, EulerToQuaternion(keys[i + 1].rotation), u);
        }
        if (track.local) {
            go->transform().SetLocalPosition(pos);
            go->transform().SetLocalRotation(rot);
        } else {
            go->transform().SetPositionAndRotation(pos, rot);
        }
    }

    // A timeline with no fade keys leaves the screen fade alone. Otherwise the blend is linear:
    // alpha 1 at 0 and 0 at 2 gives 0.75 at 0.5.
    if (!timeline.fade.empty()) {
        const auto& keys = timeline.fade;
        size_t i = 0;
        while (i + 1 < keys.size() && keys[i + 1].time <= time_) ++i;
        float alpha = keys[i].alpha;
        if (i + 1 < keys.size() && time_ > keys[i].time) {
            float span = keys[i + 1].time - keys[i].time;
            float u = span > 0 ? (time_ - keys[i].time) / span : 1.0f;
            alpha = keys[i].alpha + (keys[i + 1].alpha - keys[i].alpha) * u;
        }
        gameObject().world().GetFacility<CutsceneSystem>().SetScreenFade(alpha);
    }
}

void CutsceneSystem::Register(CutscenePlayer* player) {
    if (std::find(playing_.begin(), playing_.end(), player) == playing_.end())
        playing_.push_back(player);
}

void CutsceneSystem::Unregister(CutscenePlayer* player) {
    auto it = std::find(playing_.begin(), playing_.end(), player);
    // Erasing here would shift the players behind it while Advance walks by index, and one would
    // miss its step.
    if (it != playing_.end()) *it = nullptr;  // compacted after the walk
}

// A cutscene started during the walk is appended and gets its first advance in the same walk. So
// does one that a signal stops and plays again, as its old slot is null.
void CutsceneSystem::Advance(float dt, float) {
    // Index walk: signals may start or stop cutscenes while this runs.
    for (size_t i = 0; i < playing_.size(); ++i) {
        CutscenePlayer* p = playing_[i];
        if (p && p->alive()) p->Advance(dt);
    }
    playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                  [](CutscenePlayer* p) { return !p || !p->alive(); }),
                   playing_.end());
}

void TimelineSignal::Reflect(TypeBuilder<TimelineSignal>& type) {
    type.Field("time", &TimelineSignal::time).Range(0, 3600);
    type.Field("bindings", &TimelineSignal::bindings);
}
void SoundCue::Reflect(TypeBuilder<SoundCue>& type) {
    type.Field("time", &SoundCue::time).Range(0, 3600);
    type.Field("clip", &SoundCue::clip);
    type.Field("source", &SoundCue::source);
    type.Field("volume", &SoundCue::volume).Range(0, 1);
}

void ActivationTrack::Reflect(TypeBuilder<ActivationTrack>& type) {
    type.Field("target", &ActivationTrack::target);
    type.Field("start", &ActivationTrack::start).Range(0, 3600);
    type.Field("end", &ActivationTrack::end).Range(0, 3600);
}
void TransformKey::Reflect(TypeBuilder<TransformKey>& type) {
    type.Field("time", &TransformKey::time).Range(0, 3600);
    type.Field("position", &TransformKey::position);
    type.Field("rotation", &TransformKey::rotation);
}
void TransformTrack::Reflect(TypeBuilder<TransformTrack>& type) {
    type.Field("target", &TransformTrack::target);
    type.Field("local", &TransformTrack::local);
    type.Field("smooth", &TransformTrack::smooth);
    type.Field("keys", &TransformTrack::keys);
}
void FadeKey::Reflect(TypeBuilder<FadeKey>& type) {
    type.Field("time", &FadeKey::time).Range(0, 3600);
    type.Field("alpha", &FadeKey::alpha).Range(0, 1);
}
void Timeline::Reflect(TypeBuilder<Timeline>& type) {
    type.Field("duration", &Timeline::duration).Range(0, 3600);
    type.Field("signals", &Timeline::signals);
    type.Field("sounds", &Timeline::sounds);
    type.Field("activations", &Timeline::activations);
    type.Field("transforms", &Timeline::transforms);
    type.Field("fade", &Timeline::fade);
}

void FieldCodec<Timeline>::Read(const json& j, Timeline& out, LoadContext& ctx) {
    detail::ReadRecordOrFile(TypeRegistry::Get<Timeline>(), &out, j, ctx);
}

// Only the settings and the two methods are listed; the clock, cursors and play count are not
// reflected.
void CutscenePlayer::Reflect(TypeBuilder<CutscenePlayer>& type) {
    type.Field("timeline", &CutscenePlayer::timeline);
    type.Field("playOnAwake", &CutscenePlayer::playOnAwake);
    type.Field("ownsScreen", &CutscenePlayer::ownsScreen);
    type.Method("Play", &CutscenePlayer::Play);
    type.Method("Stop", &CutscenePlayer::Stop);
}

}  // namespace engine

// Each type with a Reflect above is registered here, by its full name because this is outside the
// namespace.
ENGINE_REGISTER_TYPE(engine::TimelineSignal)
ENGINE_REGISTER_TYPE(engine::SoundCue)
ENGINE_REGISTER_TYPE(engine::ActivationTrack)
ENGINE_REGISTER_TYPE(engine::TransformKey)
ENGINE_REGISTER_TYPE(engine::TransformTrack)
ENGINE_REGISTER_TYPE(engine::FadeKey)
ENGINE_REGISTER_TYPE(engine::Timeline)
ENGINE_REGISTER_TYPE(engine::CutscenePlayer)
