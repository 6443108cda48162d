// The figure's pose from the Animator's parameters: the clips blend by IsIdle and WalkSpeed as
// the enemy drives them (the pose is the weighted mix of the clips), changes crossfade rather
// than jump, a capture takes over and gives back, and the walk keeps in step with the
// footstep cycle's distance.
#include "platform/animation/skinned_animator.h"

#include <gtest/gtest.h>

#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::BlendWeights;
using engine::SkinnedAnimator;
using engine::Vector3;
using engine::Vector4;

// A clip that holds joint 0 at `at`; the walk also runs joint 1 from x 0 to x 1 over its second.
AnimationClip Hold(const char* name, Vector3 at, float duration, bool walk = false) {
    AnimationClip clip;
    clip.name = name;
    clip.duration = duration;
    AnimationClip::Channel c;
    c.joint = 0;
    c.path = AnimationClip::Path::Translation;
    c.times = {0, duration};
    c.values = {Vector4(at, 0), Vector4(at, 0)};
    clip.channels.push_back(c);
    if (walk) {
        c.joint = 1;
        c.values = {Vector4(0), Vector4(1, 0, 0, 0)};
        clip.channels.push_back(c);
    }
    return clip;
}

// Each clip puts joint 0 somewhere of its own, so the pose shows every clip's share.
const Vector3 kIdle{0, 0, 0}, kLook{1, 0, 0}, kWalk{0, 1, 0}, kRun{0, 0, 1}, kCapture{-1, -1, -1};

std::shared_ptr<engine::Model> Figure() {
    auto model = std::make_shared<engine::Model>();
    auto skeleton = std::make_shared<engine::Skeleton>();
    skeleton->joints.resize(2);
    skeleton->joints[0].name = "body";
    skeleton->joints[1].name = "walk clock";
    std::string error;
    EXPECT_TRUE(skeleton->Link(error)) << error;
    skeleton->SkinMatrices(skeleton->RestPose(), model->restSkin);
    model->skeleton = skeleton;
    model->animations = {Hold("idle", kIdle, 2), Hold("look_around", kLook, 5),
                         Hold("walk", kWalk, 1, true), Hold("run", kRun, 0.8f),
                         Hold("capture", kCapture, 1.5f)};
    return model;
}

struct Rig {
    engine::testing::HeadlessWorld world;
    Animator* animator = nullptr;
    SkinnedAnimator* skinned = nullptr;
    const int isIdle = Animator::StringToHash("IsIdle");
    const int walkSpeed = Animator::StringToHash("WalkSpeed");

    explicit Rig(float everyMetres = 0) {
        auto& renderer = world.Spawn<engine::MeshRenderer>(
            "Body", [](engine::MeshRenderer& r) { r.model = Figure(); });
        animator = &world.AddTo<Animator>(renderer.gameObject(), [&](Animator& a) {
            if (everyMetres > 0) {
                a.events.resize(1);
                a.events[0].parameter = "WalkSpeed";
                a.events[0].everyMetres = everyMetres;
            }
        });
        skinned = &world.AddTo<SkinnedAnimator>(renderer.gameObject());
        world.StartScene();
    }
    void Drive(bool idle, float speed) {
        animator->SetBool(isIdle, idle);
        animator->SetFloat(walkSpeed, speed);
    }
    Vector3 Joint(size_t i) const { return Vector3(skinned->jointMatrices().at(i)[3]); }
};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(a[axis], b[axis], tolerance) << axis;
}

struct BlendCase {
    const char* name;
    bool idle;
    float walkSpeed;
    BlendWeights want;
};

TEST(SkinnedAnimatorBlend, TheClipsWeighByIsIdleAndWalkSpeedAndThePoseFollows) {
    // The WalkSpeed values the enemy sets: 1 on patrol, 1.5 searching, 1.55 chasing.
    const BlendCase cases[] = {
        {"patrolling", false, 1.0f, {0, 0, 1, 0, 0}},
        {"searching on the move", false, 1.5f, {0, 0, 0, 1, 0}},
        {"chasing", false, 1.55f, {0, 0, 0, 1, 0}},
        {"halfway from walk to run", false, 1.25f, {0, 0, 0.5f, 0.5f, 0}},
        {"paused on patrol", true, 1.0f, {1, 0, 0, 0, 0}},
        {"standing in a search", true, 1.5f, {0, 1, 0, 0, 0}},
        {"no parameters yet", true, 0.0f, {1, 0, 0, 0, 0}},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Drive(c.idle, c.walkSpeed);
        rig.world.StepFrames(60);  // well past the crossfade
        const BlendWeights& w = rig.skinned->weights();
        EXPECT_NEAR(w.idle, c.want.idle, 1e-4);
        EXPECT_NEAR(w.lookAround, c.want.lookAround, 1e-4);
        EXPECT_NEAR(w.walk, c.want.walk, 1e-4);
        EXPECT_NEAR(w.run, c.want.run, 1e-4);
        EXPECT_NEAR(w.capture, 0, 1e-6);
        ExpectNear(rig.Joint(0),
                   kIdle * w.idle + kLook * w.lookAround + kWalk * w.walk + kRun * w.run);
    }
}

TEST(SkinnedAnimatorBlend, AChangeOfClipCrossfadesInsteadOfJumping) {
    Rig rig;
    rig.Drive(false, 1.0f);
    rig.world.StepFrames(60);
    rig.Drive(false, 1.55f);  // the chase begins
    rig.world.StepFrame();
    EXPECT_LT(rig.skinned->weights().run, 0.15f) << "no jump to the run";
    rig.world.StepFrames(8);  // half of the 0.3 s crossfade in all
    EXPECT_NEAR(rig.skinned->weights().run, 0.5f, 0.06f);
    EXPECT_NEAR(rig.skinned->weights().walk + rig.skinned->weights().run, 1, 1e-5);
    rig.world.StepFrames(12);
    EXPECT_NEAR(rig.skinned->weights().run, 1, 1e-5);
    ExpectNear(rig.Joint(0), kRun);
}

TEST(SkinnedAnimatorBlend, ACaptureTakesOverUntilEndedThenTheWalkComesBack) {
    Rig rig;
    rig.Drive(false, 1.55f);
    rig.world.StepFrames(60);
    rig.skinned->PlayCapture();
    rig.world.StepFrames(60);
    EXPECT_NEAR(rig.skinned->weights().capture, 1, 1e-5);
    ExpectNear(rig.Joint(0), kCapture);
    rig.world.StepFrames(120);  // past the clip's end: it holds its last pose
    ExpectNear(rig.Joint(0), kCapture);
    rig.skinned->EndCapture();
    rig.Drive(false, 1.0f);
    rig.world.StepFrames(60);
    EXPECT_NEAR(rig.skinned->weights().capture, 0, 1e-6);
    ExpectNear(rig.Joint(0), kWalk);
}

struct StepCase {
    int frames;   // of 2.5 cm each
    float phase;  // 0 and 0.5: a foot comes down
};

TEST(SkinnedAnimatorSteps, TheWalkKeepsInStepWithTheFootstepCycle) {
    // A footstep every 0.5 m (not the 0.8 m default stride): the walk follows the cycle.
    Rig rig(0.5f);
    rig.Drive(false, 1.0f);
    rig.world.StepFrames(30);  // into the walk, standing still
    const StepCase cases[] = {{10, 0.25f}, {20, 0.5f}, {30, 0.75f}, {41, 0.025f}, {60, 0.5f}};
    int walked = 0;
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.frames);
        for (; walked < c.frames; ++walked) {
            rig.animator->transform().Translate({0.025f, 0, 0});
            rig.world.StepFrame();
        }
        EXPECT_NEAR(rig.skinned->stepPhase(), c.phase, 0.03f);
        // The walk clip plays at that phase (joint 1 counts its time).
        EXPECT_NEAR(rig.Joint(1).x, c.phase, 0.03f);
    }
}

TEST(SkinnedAnimatorSteps, WithoutAFootstepCycleTheStrideSetsThePace) {
    Rig rig;
    rig.Drive(false, 1.0f);
    rig.world.StepFrames(30);
    for (int i = 0; i < 32; ++i) {  // 0.8 m: one stride
        rig.animator->transform().Translate({0, 0, -0.025f});
        rig.world.StepFrame();
    }
    EXPECT_NEAR(rig.skinned->stepPhase(), 0.5f, 0.03f);
}

}  // namespace

namespace {

TEST(SkinnedAnimatorSteps, WhileTheFootstepCycleWaitsTheDistanceKeepsTheWalkGoing) {
    // WalkSpeed 0 holds the footstep cycle (as before the enemy first sets it): the feet still
    // move with the ground covered, at the cycle's stride.
    Rig rig(0.5f);
    rig.Drive(false, 0.0f);
    rig.world.StepFrames(30);
    for (int i = 0; i < 10; ++i) {  // 0.25 m
        rig.animator->transform().Translate({0.025f, 0, 0});
        rig.world.StepFrame();
    }
    EXPECT_EQ(rig.animator->events[0].metres, 0) << "the cycle waits";
    EXPECT_NEAR(rig.skinned->stepPhase(), 0.25f, 0.03f);
    for (int i = 0; i < 6; ++i) {  // 0.4 m in all
        rig.animator->transform().Translate({0.025f, 0, 0});
        rig.world.StepFrame();
    }
    // The cycle starts from nothing: the legs take up the nearer foot, not the first one.
    rig.Drive(false, 1.0f);
    rig.world.StepFrame();
    EXPECT_NEAR(rig.skinned->stepPhase(), 0.5f, 0.03f);
}

TEST(SkinnedAnimatorSteps, AFigurePutElsewhereGoesOnFromTheSameStep) {
    Rig rig(0.5f);
    rig.Drive(false, 0.0f);         // the cycle waits: the distance alone moves the legs
    for (int i = 0; i < 10; ++i) {  // 0.25 m
        rig.animator->transform().Translate({0.025f, 0, 0});
        rig.world.StepFrame();
    }
    ASSERT_NEAR(rig.skinned->stepPhase(), 0.25f, 0.03f);
    rig.animator->transform().Translate({10.3f, 0, 0});
    rig.skinned->ResetTravel();
    rig.world.StepFrame();
    EXPECT_NEAR(rig.skinned->stepPhase(), 0.25f, 0.03f);
}

}  // namespace
