// The app away from the front (a phone's app switch, a lost focus, a minimised window), as the
// window front end reports it through the input queue: the game sees it go in exactly one frame
// (or in the first frame after a cover that was up meanwhile), and is held while it is away.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/headless_world.h"

namespace {

// What the game sees each frame it runs.
class AwayWatcher : public engine::Component {
public:
    std::vector<uint64_t> updates;
    std::vector<uint64_t> wentAway;

protected:
    void Update() override {
        const uint64_t frame = engine::Time::frameCount();
        updates.push_back(frame);
        if (engine::Input::appWentAway()) wentAway.push_back(frame);
    }
};

class AppAway : public ::testing::Test {
protected:
    void SetUp() override {
        watcher = &world.Spawn<AwayWatcher>("Watcher");
        world.StartScene();
        world.StepFrame();  // frame 1
    }
    engine::testing::HeadlessWorld world;
    AwayWatcher* watcher = nullptr;
};

TEST_F(AppAway, TheGameSeesItGoOnceAndIsHeldUntilItComesBack) {
    const float timeBefore = engine::Time::time();
    world.input().QueueAppFocus(false);
    world.StepFrame();  // frame 2: the game's own, and it sees the app go
    EXPECT_EQ(watcher->wentAway, (std::vector<uint64_t>{2}));
    EXPECT_FALSE(world.input().appFocused());
    const float timeAway = engine::Time::time();
    EXPECT_GT(timeAway, timeBefore);

    world.StepFrames(30);  // frames 3..32: held
    EXPECT_TRUE(world.frameHeld());
    EXPECT_EQ(watcher->updates.back(), 2u);
    EXPECT_FLOAT_EQ(engine::Time::time(), timeAway) << "game time stands still while away";

    world.input().QueueAppFocus(true);
    world.StepFrame();  // frame 33 polls the return; still held as it began away
    world.StepFrame();  // frame 34: the game's again
    EXPECT_FALSE(world.frameHeld());
    EXPECT_EQ(watcher->updates.back(), 34u);
    EXPECT_EQ(watcher->wentAway, (std::vector<uint64_t>{2})) << "told once, not on the return";
}

TEST_F(AppAway, GoingAwayUnderACoverIsToldInTheFirstFrameAfterIt) {
    world.Cover(nullptr, {});
    world.StepFrame();  // frame 2: held by the cover
    world.input().QueueAppFocus(false);
    world.StepFrame();  // frame 3
    world.input().QueueAppFocus(true);
    world.StepFrame();  // frame 4
    world.Uncover();
    world.StepFrames(2);  // frames 5, 6
    EXPECT_EQ(watcher->wentAway, (std::vector<uint64_t>{5}));
    EXPECT_EQ(watcher->updates, (std::vector<uint64_t>{1, 5, 6}));
}

TEST_F(AppAway, FocusEventsThatCancelOutInOneFrameStillTellTheGame) {
    // Away and back between two frames (a quick app switch): nothing is held, but the game has
    // been away and pauses all the same.
    world.input().QueueAppFocus(false);
    world.input().QueueAppFocus(true);
    world.StepFrames(2);
    EXPECT_EQ(watcher->wentAway, (std::vector<uint64_t>{2}));
    EXPECT_EQ(watcher->updates, (std::vector<uint64_t>{1, 2, 3}));
}

}  // namespace
