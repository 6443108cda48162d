// The screen's sting: content plays it through ScreenSting, it fades over its seconds of real
// time (a cutscene may stand the game's clock still), and a weaker one does not cut a stronger
// one short.
#include "platform/render/screen_effects.h"

#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/render/screen_sting.h"
#include "platform/testing/headless_world.h"

namespace {

class ScreenStingTest : public ::testing::Test {
protected:
    engine::ScreenSting& Sting(float strength, float seconds) {
        return world.AddTo<engine::ScreenSting>(world.SpawnObject("Sting", nullptr),
                                                [&](engine::ScreenSting& s) {
                                                    s.strength = strength;
                                                    s.seconds = seconds;
                                                });
    }
    float Level() { return world.GetFacility<engine::ScreenEffects>().sting(); }
    engine::testing::HeadlessWorld world;
};

TEST_F(ScreenStingTest, PlayedItJumpsToItsStrengthThenFadesOutOverItsSeconds) {
    engine::ScreenSting& sting = Sting(0.8f, 0.5f);
    world.StartScene();
    EXPECT_EQ(Level(), 0) << "nothing before it plays";
    sting.Play();
    EXPECT_FLOAT_EQ(Level(), 0.8f);
    float last = Level();
    for (int frame = 0; frame < 29; ++frame) {
        world.StepFrame(1.0f / 60);
        EXPECT_LT(Level(), last) << "frame " << frame;
        last = Level();
    }
    EXPECT_GT(Level(), 0) << "still there just before its end";
    world.StepFrames(2, 1.0f / 60);
    EXPECT_EQ(Level(), 0);
}

TEST_F(ScreenStingTest, FadesByRealTimeWhileTheGameClockStandsStill) {
    engine::ScreenSting& sting = Sting(1, 0.5f);
    world.StartScene();
    world.time().timeScale = 0;
    sting.Play();
    world.StepFrames(40, 1.0f / 60);
    EXPECT_EQ(Level(), 0);
}

TEST_F(ScreenStingTest, AWeakerStingDoesNotCutAStrongerOneShort) {
    auto& effects = world.GetFacility<engine::ScreenEffects>();
    world.StartScene();
    effects.Sting(1, 1);
    world.StepFrames(6, 1.0f / 60);
    const float strong = Level();
    effects.Sting(0.3f, 2);
    EXPECT_FLOAT_EQ(Level(), strong);
    // A stronger one restarts it.
    world.StepFrames(50, 1.0f / 60);
    effects.Sting(0.9f, 0.5f);
    EXPECT_FLOAT_EQ(Level(), 0.9f);
    // Out of range strengths are held to 0..1; none at all or no time plays nothing.
    world.StepFrames(60, 1.0f / 60);
    effects.Sting(0, 1);
    effects.Sting(0.5f, 0);
    EXPECT_EQ(Level(), 0);
    effects.Sting(4, 1);
    EXPECT_FLOAT_EQ(Level(), 1);
}

}  // namespace
