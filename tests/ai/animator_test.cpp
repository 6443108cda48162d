// Animator parameters by hashed id, and the event cycles that drive footsteps.
#include "platform/animation/animator.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/scene_loader.h"
#include "platform/core/transform.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::Animator;

// The id is computed from the name alone by a static function, so callers can work it out once and
// keep it, as Walker does with `walk`. Float, integer, bool and trigger values are each written
// and read through an id.
TEST(AnimatorParameters, AreKeptPerHashedIdAndReadBackByKind) {
    engine::testing::HeadlessWorld world;
    Animator& a = world.Spawn<Animator>("Body");
    world.StartScene();
    const int idle = Animator::StringToHash("IsIdle");
    const int walk = Animator::StringToHash("WalkSpeed");
    const int hits = Animator::StringToHash("Hits");
    EXPECT_EQ(idle, Animator::StringToHash("IsIdle"));
    EXPECT_NE(idle, Animator::StringToHash("isIdle")) << "names are case-sensitive";
    EXPECT_NE(idle, walk);
    EXPECT_FALSE(a.GetBool(idle));
    EXPECT_EQ(a.GetFloat(walk), 0.0f) << "an unset parameter reads as zero";
    a.SetBool(idle, true);
    a.SetFloat(walk, 1.55f);
    a.SetInteger(hits, 7);
    EXPECT_TRUE(a.GetBool(idle));
    EXPECT_FLOAT_EQ(a.GetFloat(walk), 1.55f);
    EXPECT_EQ(a.GetInteger(hits), 7);
    a.SetBool(idle, false);
    EXPECT_FALSE(a.GetBool(idle));
    EXPECT_FLOAT_EQ(a.GetFloat(walk), 1.55f) << "other parameters untouched";
    const int jump = Animator::StringToHash("Jump");
    a.SetTrigger(jump);
    EXPECT_TRUE(a.ConsumeTrigger(jump));
    EXPECT_FALSE(a.ConsumeTrigger(jump)) << "a trigger is used up once read";
}

// What the footstep cycle calls.
class StepCounter : public engine::Component {
public:
    int steps = 0;
    void Step() { ++steps; }
    // The cycle's onEvent finds Step by this string, so it must match the "method" value that
    // Walker writes.
    static void Reflect(engine::TypeBuilder<StepCounter>& type) {
        type.Method("Step", &StepCounter::Step);
    }
};

// One object with an Animator and a StepCounter, built from scene JSON so that the cycle and the
// starting values pass through the scene loader as they would from a file.
struct Walker {
    engine::testing::HeadlessWorld world;
    Animator* animator = nullptr;
    StepCounter* counter = nullptr;
    const int walk = Animator::StringToHash("WalkSpeed");

    // Callers pass only the spacing, such as everyMetres or everySeconds; the parameter and the
    // call are filled in here, replacing any given. `parameters` holds starting values and is
    // empty by default.
    explicit Walker(engine::json cycle, engine::json parameters = engine::json::array()) {
        cycle["parameter"] = "WalkSpeed";
        // The additional braces make a list holding one call. A plain brace list of name and value
        // pairs would be read as a single object.
        cycle["onEvent"] = {{{"target", "."}, {"component", "StepCounter"}, {"method", "Step"}}};
        engine::json body = {{"type", "Animator"}, {"events", {cycle}}, {"parameters", parameters}};
        engine::json scene = {
            {"objects", {{{"name", "Enemy"}, {"components", {{{"type", "StepCounter"}}, body}}}}}};
        world.AdoptScene(engine::SceneBuilder::BuildJson(world, scene, "walker.json"));
        world.RunPendingStarts();
        engine::GameObject* go = world.Find("Enemy");
        animator = go->GetComponent<Animator>();
        counter = go->GetComponent<StepCounter>();
    }
    // `frames` frames of 1/60 s, moving `metresPerFrame` along x each.
    void Walk(int frames, float metresPerFrame) {
        for (int i = 0; i < frames; ++i) {
            // Move first, then step, so that each frame finds the distance covered since the one
            // before.
            animator->transform().Translate({metresPerFrame, 0, 0});
            world.StepFrame();
        }
    }
};

struct CycleCase {
    const char* name;
    float walkSpeed;
    float metresPerFrame;
    int frames;
    int steps;
};
class FootstepCycles : public ::testing::TestWithParam<CycleCase> {};

// Both conditions are needed for a step: distance covered, and WalkSpeed above zero. The cases
// after Walking take away one of them each.
TEST_P(FootstepCycles, StepByDistanceOnlyWhileTheParameterIsAboveZero) {
    const CycleCase& c = GetParam();
    Walker w(engine::json{{"everyMetres", 0.5}});
    w.animator->SetFloat(w.walk, c.walkSpeed);
    w.Walk(c.frames, c.metresPerFrame);
    EXPECT_EQ(w.counter->steps, c.steps);
}

// Walking uses 61 frames, not 60, because 60 × 0.05 m is exactly 3 m and rounding could decide the
// sixth step. The additional 0.05 m keeps it clear of that edge.
INSTANTIATE_TEST_SUITE_P(
    Animator, FootstepCycles,
    ::testing::Values(CycleCase{"Walking", 1.0f, 0.05f, 61, 6},       // 3.05 m, a step every 0.5 m
                      CycleCase{"StandingStill", 1.0f, 0.0f, 60, 0},  // no distance, no steps
                      CycleCase{"SpeedZero", 0.0f, 0.05f, 60, 0}),    // moved, but not walking
    [](const auto& info) { return std::string(info.param.name); });

TEST(FootstepCycles, ATimedCycleRaisesEveryNSecondsOfScaledTime) {
    Walker w(engine::json{{"everySeconds", 0.25}});
    w.animator->SetFloat(w.walk, 1.5f);
    // 61 frames are about 1.017 s, which holds four whole periods of 0.25 s with a frame to spare
    // for rounding.
    w.world.StepFrames(61);  // just past one second
    EXPECT_EQ(w.counter->steps, 4);
    w.world.time().timeScale = 0;
    w.world.StepFrames(60);
    EXPECT_EQ(w.counter->steps, 4) << "paused: no steps";
}

// The scene gives a number without a kind: the same value 1 reads as 1.0 through GetFloat and as
// true through GetBool.
TEST(FootstepCycles, AStartingValueFromTheSceneStepsBeforeAnythingSetsIt) {
    Walker w(engine::json{{"everyMetres", 0.5}},
             engine::json::parse(R"([{"name": "WalkSpeed", "value": 1}, {"name": "IsIdle",
                                     "value": 1}])"));
    EXPECT_FLOAT_EQ(w.animator->GetFloat(w.walk), 1.0f);
    EXPECT_TRUE(w.animator->GetBool(Animator::StringToHash("IsIdle")));
    w.Walk(61, 0.05f);  // 3.05 m
    EXPECT_EQ(w.counter->steps, 6);
    w.animator->SetFloat(w.walk, 0);  // what the logic sets wins
    // Another 1.5 m, which would be three more steps if the scene's starting value still counted.
    w.Walk(30, 0.05f);
    EXPECT_EQ(w.counter->steps, 6);
}

TEST(FootstepCycles, AJumpAfterResetTravelIsNoDistanceAndTheStepInProgressGoesOn) {
    Walker w(engine::json{{"everyMetres", 0.5}});
    w.animator->SetFloat(w.walk, 1);
    w.Walk(6, 0.05f);  // 0.3 m towards the first step
    w.animator->transform().Translate({40, 0, 0});
    // Has to come after the move, so that measuring goes on from the new place. Counted as walked,
    // 40 m would be 80 steps.
    w.animator->ResetTravel();
    w.world.StepFrame();
    EXPECT_EQ(w.counter->steps, 0) << "put 40 m away, not walked there";
    // The 0.3 m from before the jump still counts: with these 0.25 m it passes 0.5 m and gives one
    // step. Had the progress been dropped, there would be none.
    w.Walk(5, 0.05f);  // 0.55 m walked in all
    EXPECT_EQ(w.counter->steps, 1);
}

}  // namespace

// Lets scene JSON name the component by its type. StepCounter is in an unnamed namespace, so this
// has to stand in the same source file.
ENGINE_REGISTER_TYPE(StepCounter)
