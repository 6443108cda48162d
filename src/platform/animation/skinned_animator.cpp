/*
 * Poses a skinned figure each frame by blending up to five clips. Advance, called by
 * AnimatorSystem after the animators, finds the place in the walk cycle, moves the blend shares
 * towards what the Animator's parameters ask for, samples and mixes the clips, and leaves the skin
 * matrices in `skin_`. The walk follows distance covered, tied where possible to the Animator's
 * first distance cycle, so the legs keep time with its footstep events. Start must have found a
 * model with a skeleton, otherwise Advance does nothing.
 */
#include "platform/animation/skinned_animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_system.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"

namespace engine {
namespace {

// StringToHash depends on nothing but its argument, so these can be computed during static
// initialisation.
const int kIsIdle = Animator::StringToHash("IsIdle");
const int kWalkSpeed = Animator::StringToHash("WalkSpeed");

// The min and max stop at the target instead of overshooting: 0.9 towards 1 by 0.25 gives 1.
float Toward(float value, float target, float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

float Wrap(float t, float length) {
    if (length <= 0) return 0;
    t = std::fmod(t, length);
    // fmod keeps the sign of its input, so -0.25 in a length of 1 becomes 0.75.
    return t < 0 ? t + length : t;
}

}  // namespace

BlendWeights SkinnedAnimator::Weigh(float standing, float running, float looking, float capturing) {
    auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    standing = unit(standing), running = unit(running), looking = unit(looking);
    const float free = 1 - unit(capturing);
    BlendWeights w;
    w.idle = free * standing * (1 - looking);
    w.lookAround = free * standing * looking;
    w.walk = free * (1 - standing) * (1 - running);
    w.run = free * (1 - standing) * running;
    w.capture = 1 - free;
    return w;
}

float SkinnedAnimator::RunShare(float value, float walk, float run) {
    // Without a rising range there is nothing to divide by, so the share switches from 0 to 1 at
    // `run`.
    if (!(run > walk)) return value >= run ? 1.0f : 0.0f;
    const float t = std::clamp((value - walk) / (run - walk), 0.0f, 1.0f);
    // Eases in and out at both ends: walk 2, run 6 and value 3 give t 0.25 and a share of about
    // 0.16.
    return t * t * (3 - 2 * t);
}

void SkinnedAnimator::PlayCapture() {
    capture_ = true;
    // Playing again restarts the clip, but the share in `capturing_` goes on from where it is.
    captureTime_ = 0;
}

void SkinnedAnimator::EndCapture() {
    // `captureTime_` stops here too, so the capture holds its pose while its share fades out.
    capture_ = false;
}

void SkinnedAnimator::ResetTravel() {
    lastPosition_ = transform().position();
}

void SkinnedAnimator::Start() {
    if (auto* r = GetComponent<MeshRenderer>()) model_ = r->model;
    animator_ = GetComponent<Animator>();
    lastPosition_ = transform().position();
    // Gives `skin_` a valid content before the first Advance.
    if (model_ && model_->skeleton) skin_ = model_->restSkin;
}

// Uses `model_` unchecked, so it may be called only after Advance has tested it. A null clip is
// sampled as the rest pose or left out of the blend.
const AnimationClip* SkinnedAnimator::Clip(const std::string& name) const {
    return name.empty() ? nullptr : model_->FindAnimation(name);
}

// `phase_` runs from 0 to 1 over two steps: foot 0 has the first half, foot 1 the second. Call it
// once a frame, since it measures the distance moved since the last call.
void SkinnedAnimator::UpdatePhase() {
    const Vector3 position = transform().position();
    const float moved = glm::length(position - lastPosition_);
    lastPosition_ = position;
    Animator* animator = animator_.Get();
    // The index is kept between frames and looked up again when none was found or the list has
    // become too short for it.
    if (animator && (cycle_ < 0 || size_t(cycle_) >= animator->events.size())) {
        cycle_ = -1;
        for (size_t i = 0; i < animator->events.size(); ++i)
            if (animator->events[i].everyMetres > 0) {
                cycle_ = int(i);
                lastMetres_ = animator->events[i].metres;
                break;
            }
    }
    // The cycle counts towards the next footstep while its parameter is up; each time it
    // wraps, a foot came down and the other one is next. While it waits, the distance alone
    // keeps the walk going.
    const AnimationCycle* c = animator && cycle_ >= 0 ? &animator->events[size_t(cycle_)] : nullptr;
    // The same test by which Animator::Advance pauses a cycle; its `metres` stands still then and
    // cannot drive the legs.
    if (c && animator->GetFloat(c->parameterId) <= c->above) c = nullptr;
    if (c) {
        const float toNext = std::clamp(c->metres / c->everyMetres, 0.0f, 1.0f);
        if (!counting_) {
            // The cycle starts (again): take up the foot nearer to where the walk is, so the
            // legs do not jump.
            const float other = (float(foot_ ^ 1) + toNext) * 0.5f;
            const float mine = (float(foot_) + toNext) * 0.5f;
            // Distance round the circle: 0.95 and 0.05 are 0.1 apart, not 0.9.
            auto gap = [&](float p) {
                return std::min(std::abs(p - phase_), 1 - std::abs(p - phase_));
            };
            if (gap(other) < gap(mine)) foot_ ^= 1;
        } else if (c->metres < lastMetres_ - 1e-6f) {
            // The count fell, so the cycle has raised its event since the last frame. The small
            // tolerance keeps rounding from passing for a step.
            foot_ ^= 1;
        }
        lastMetres_ = c->metres;
        // With 0.8 m a step, 0.2 m counted and foot 1, this is (1 + 0.25) / 2 = 0.625.
        phase_ = (float(foot_) + toNext) * 0.5f;
    } else {
        // A full cycle is two steps: at 0.8 m each, moving 0.4 m adds 0.4 / 1.6 = 0.25. The floor
        // under `stride` prevents a division by zero.
        const float cycle =
            2 * (animator && cycle_ >= 0 ? animator->events[size_t(cycle_)].everyMetres
                                         : std::max(stride, 1e-3f));
        phase_ = Wrap(phase_ + moved / cycle, 1.0f);
    }
    // Foot 1 at the very end of its step gives exactly 1, which is the start of foot 0.
    if (phase_ >= 1) phase_ -= 1;
    counting_ = c != nullptr;
}

void SkinnedAnimator::OnEnable() {
    gameObject().world().GetFacility<AnimatorSystem>().Add(*this);
}

void SkinnedAnimator::OnDisable() {
    if (AnimatorSystem* s = gameObject().world().FindFacility<AnimatorSystem>()) s->Remove(*this);
}

void SkinnedAnimator::Advance(float dt) {
    if (!model_ || !model_->skeleton) return;
    const Skeleton& skeleton = *model_->skeleton;
    clock_ += dt;
    UpdatePhase();

    bool idle = true;
    // Without an Animator the figure stands idle.
    float speed = walkSpeed;
    if (Animator* a = animator_.Get()) {
        idle = a->GetBool(kIsIdle);
        speed = a->GetFloat(kWalkSpeed);
    }
    // `crossfade` is the time for a full change from 0 to 1: at 0.2 s, a 0.02 s frame moves a
    // share by 0.1. Zero switches at once.
    const float step = crossfade > 0 ? dt / crossfade : 1.0f;
    standing_ = Toward(standing_, idle ? 1.0f : 0.0f, step);
    running_ = Toward(running_, RunShare(speed, walkSpeed, runSpeed), step);
    looking_ = Toward(looking_, speed > lookAroundAbove ? 1.0f : 0.0f, step);
    capturing_ = Toward(capturing_, capture_ ? 1.0f : 0.0f, step);
    if (capture_) captureTime_ += dt;
    weights_ = Weigh(standing_, running_, looking_, capturing_);

    const AnimationClip *idleC = Clip(idleClip), *lookC = Clip(lookAroundClip),
                        *walkC = Clip(walkClip), *runC = Clip(runClip),
                        *captureC = Clip(captureClip);
    // Each pair blends into the pose by its share: standing (idle, look), moving (walk, run),
    // then standing against moving, then the capture over all.
    auto sample = [&](const AnimationClip* clip, float time, std::vector<JointPose>& out) {
        // The buffers are reused, so each starts from rest; otherwise joints the clip does not key
        // would keep values from an earlier sample. It also gives every pose the same size, which
        // `mix` relies on.
        out = skeleton.RestPose();
        if (clip) clip->Sample(time, out);
    };
    auto mix = [](std::vector<JointPose>& into, const std::vector<JointPose>& from, float t) {
        if (t <= 0) return;
        for (size_t i = 0; i < into.size(); ++i) into[i] = JointPose::Mix(into[i], from[i], t);
    };
    sample(idleC, idleC ? Wrap(clock_, idleC->duration) : 0, pose_);
    if (looking_ > 0 && lookC) {
        sample(lookC, Wrap(clock_, lookC->duration), other_);
        mix(pose_, other_, looking_);
    }
    if (standing_ < 1) {
        // Walk and run are both read at `phase_`, scaled to their own lengths, so their steps stay
        // matched while they blend.
        sample(walkC, walkC ? phase_ * walkC->duration : 0, scratch_);
        if (running_ > 0 && runC) {
            sample(runC, phase_ * runC->duration, other_);
            mix(scratch_, other_, running_);
        }
        // The look-around was mixed into `pose_` earlier, so it fades along with the idle as the
        // figure starts to move.
        mix(pose_, scratch_, 1 - standing_);
    }
    if (capturing_ > 0 && captureC) {
        // The capture does not loop: past its end the last keys are held until EndCapture.
        sample(captureC, std::min(captureTime_, captureC->duration), other_);
        mix(pose_, other_, capturing_);
    }
    skeleton.SkinMatrices(pose_, skin_);
}

void SkinnedAnimator::Reflect(TypeBuilder<SkinnedAnimator>& type) {
    type.Field("idleClip", &SkinnedAnimator::idleClip);
    type.Field("lookAroundClip", &SkinnedAnimator::lookAroundClip);
    type.Field("walkClip", &SkinnedAnimator::walkClip);
    type.Field("runClip", &SkinnedAnimator::runClip);
    type.Field("captureClip", &SkinnedAnimator::captureClip);
    type.Field("walkSpeed", &SkinnedAnimator::walkSpeed).Range(0, 100);
    type.Field("runSpeed", &SkinnedAnimator::runSpeed).Range(0, 100);
    type.Field("lookAroundAbove", &SkinnedAnimator::lookAroundAbove).Range(0, 100);
    type.Field("crossfade", &SkinnedAnimator::crossfade).Range(0, 10);
    type.Field("stride", &SkinnedAnimator::stride).Range(0.01f, 10);
    type.Method("PlayCapture", &SkinnedAnimator::PlayCapture);
    type.Method("EndCapture", &SkinnedAnimator::EndCapture);
    type.Method("ResetTravel", &SkinnedAnimator::ResetTravel);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::SkinnedAnimator)
