// skinned_animator.h — poses a skinned model from the Animator beside it, every frame on the CPU:
// standing (idle, or looking around while the figure stands in a hurry) and moving (walk and
// run, crossfaded by WalkSpeed) blend by IsIdle; a capture, played from a cutscene, takes over
// until it is ended. The walk and the run are played in step with the distance the figure
// covers: one stride a step, read from the Animator's footstep cycle (its everyMetres), so a
// footstep sounds as a foot comes down and the feet do not slide.
//
//   { "type": "SkinnedAnimator" }   // beside the Animator and the figure's MeshRenderer
//
// The renderer draws the figure with jointMatrices(); with no animator it stands at rest.
#pragma once

#include <string>
#include <vector>

#include "platform/animation/skeleton.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class Animator;
class AnimationClip;
class Model;

// How much each clip counts in the pose: together they add up to 1.
struct BlendWeights {
    float idle = 1, lookAround = 0, walk = 0, run = 0, capture = 0;
};

class SkinnedAnimator : public Component {
public:
    // The model's clips by name; a clip the model lacks is left out of the blend.
    std::string idleClip = "idle", lookAroundClip = "look_around", walkClip = "walk",
                runClip = "run", captureClip = "capture";
    // WalkSpeed at which the walk, and the run, play alone; between them they crossfade.
    float walkSpeed = 1.0f, runSpeed = 1.5f;
    // Standing with WalkSpeed above this (the hurry of a search) looks around instead of idling.
    float lookAroundAbove = 1.25f;
    float crossfade = 0.3f;  // seconds for any change of clip to blend in
    // Metres a step when the Animator has no distance cycle to keep in step with.
    float stride = 0.8f;

    // Poses the figure for a frame of `dt` seconds; the AnimatorSystem calls it each frame,
    // after the animators.
    void Advance(float dt);

    // The capture clip, from its start; it holds its last pose until EndCapture.
    void PlayCapture();
    void EndCapture();
    // The figure was put where it stands, not walked there: its legs go on from the same step.
    void ResetTravel();

    // The skin matrices of this frame's pose, one a joint (empty until the first update or
    // without a skinned model).
    const std::vector<Matrix4>& jointMatrices() const { return skin_; }
    const BlendWeights& weights() const { return weights_; }
    // The walk cycle's phase, 0..1: a foot comes down at 0 and at 0.5.
    float stepPhase() const { return phase_; }
    const Model* model() const { return model_.get(); }

    // The weights for these shares (each 0..1): standing against moving, the run's share of
    // moving, looking around's share of standing, the capture's share of all.
    static BlendWeights Weigh(float standing, float running, float looking, float capturing);
    // The run's share of moving at this WalkSpeed: 0 at or below `walk`, 1 at or above `run`,
    // smooth between.
    static float RunShare(float walkSpeedValue, float walk, float run);

    static void Reflect(TypeBuilder<SkinnedAnimator>& type);

private:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void UpdatePhase();
    const AnimationClip* Clip(const std::string& name) const;

    std::shared_ptr<Model> model_;
    Ref<Animator> animator_;
    std::vector<JointPose> pose_, other_, scratch_;
    std::vector<Matrix4> skin_;
    BlendWeights weights_;
    float standing_ = 1, running_ = 0, looking_ = 0, capturing_ = 0;
    bool capture_ = false;
    float clock_ = 0, captureTime_ = 0, phase_ = 0;
    // Keeping in step: the Animator's distance cycle, and which foot it counts towards.
    int cycle_ = -1;
    float lastMetres_ = 0;
    int foot_ = 0;
    bool counting_ = false;  // the cycle was counting last frame
    Vector3 lastPosition_{0, 0, 0};
};

}  // namespace engine
