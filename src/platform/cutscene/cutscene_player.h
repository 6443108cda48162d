// cutscene_player.h — plays a timeline in scaled time (so a pause stops it). Play restarts from
// the beginning; a signal fires once per play when the playhead reaches its time; when the end is
// reached the remaining signals fire and the player stops. Tracks act only while playing. A
// cutscene that owns the screen hides the touch controls and the canvases that give way to
// cutscenes (the HUD) from Play until it stops, however it stops.
#pragma once

#include "platform/core/component.h"
#include "platform/cutscene/timeline.h"

namespace engine {

class CutscenePlayer : public Component {
public:
    Timeline timeline;
    bool playOnAwake = false;
    bool ownsScreen = false;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }
    // Advances the playhead; called by the cutscene system each frame (frame step 10).
    void Advance(float dt);

    static void Reflect(TypeBuilder<CutscenePlayer>& type);

private:
    void Awake() override;
    void OnDisable() override;
    void Evaluate();
    void FireSignalsUpTo(float t);
    void PlaySoundsUpTo(float t);

    bool playing_ = false;
    float time_ = 0;
    size_t nextSignal_ = 0;
    uint32_t playCount_ = 0;
    std::vector<size_t> signalOrder_;  // signals sorted by time
    size_t nextSound_ = 0;
    std::vector<size_t> soundOrder_;  // sound cues sorted by time
};

}  // namespace engine
