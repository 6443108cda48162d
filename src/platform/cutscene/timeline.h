// timeline.h — what a cutscene plays: signals (bindings fired when the playhead reaches them),
// sound cues,
// activation tracks (objects active only inside their time span), transform tracks (keyed poses,
// interpolated) and a screen fade. Written inline in a CutscenePlayer, or kept in its own file
// under assets/cutscenes/ and named by path ("timeline": "cutscenes/wake_up.json"); references in
// it are paths in the scene that uses it.
#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace engine {

class AudioSource;

struct TimelineSignal {
    float time = 0;
    Event bindings;
    static void Reflect(TypeBuilder<TimelineSignal>& type);
};

struct ActivationTrack {
    Ref<GameObject> target;
    float start = 0;
    float end = 0;
    static void Reflect(TypeBuilder<ActivationTrack>& type);
};

struct TransformKey {
    float time = 0;
    Vector3 position{0, 0, 0};
    Vector3 rotation{0, 0, 0};  // Euler degrees
    static void Reflect(TypeBuilder<TransformKey>& type);
};

struct TransformTrack {
    Ref<GameObject> target;
    bool local = true;   // keys are local poses (else world poses)
    bool smooth = true;  // in-out sine between keys (else linear)
    std::vector<TransformKey> keys;
    static void Reflect(TypeBuilder<TransformTrack>& type);
};

struct FadeKey {
    float time = 0;
    float alpha = 0;  // 0 clear, 1 black screen
    static void Reflect(TypeBuilder<FadeKey>& type);
};

// A clip played once, as a one-shot on an audio source of the scene, when the playhead reaches it.
struct SoundCue {
    float time = 0;
    std::shared_ptr<AudioClip> clip;
    Ref<AudioSource> source;
    float volume = 1;
    static void Reflect(TypeBuilder<SoundCue>& type);
};

struct Timeline {
    float duration = 1;
    std::vector<TimelineSignal> signals;
    std::vector<SoundCue> sounds;
    std::vector<ActivationTrack> activations;
    std::vector<TransformTrack> transforms;
    std::vector<FadeKey> fade;
    static void Reflect(TypeBuilder<Timeline>& type);
};

// A timeline reads inline, or from a file of its own read in the same scene context.
template <>
struct FieldCodec<Timeline> {
    static constexpr const char* kName = "timeline";
    static void Read(const json& j, Timeline& out, LoadContext& ctx);
};

}  // namespace engine
