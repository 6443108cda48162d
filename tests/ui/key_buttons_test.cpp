/*
 * Checks that a mouse click, or a direct feed of an on-screen button, reaches the game as a Space
 * press. Each test steps a headless world and lists the frames in which Space goes down, so a
 * late, repeated or missing press shows as a different list.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/testing/headless_world.h"
#include "platform/ui/key_button.h"
#include "platform/ui/key_remap.h"

namespace {

using engine::KeyCode;
using engine::testing::HeadlessWorld;

// Which frames (1-based, counted from the first step) see `key` go down.
std::vector<int> DownFrames(HeadlessWorld& world, KeyCode key, int frames,
                            const std::function<void(int)>& before = {}) {
    std::vector<int> out;
    for (int f = 1; f <= frames; ++f) {
        // Runs ahead of the step, so a key pressed for f is input of frame f itself.
        if (before) before(f);
        world.StepFrame();
        if (world.input().GetKeyDown(key)) out.push_back(f);
    }
    return out;
}

TEST(KeyRemap, AClickContinuesLikeSpaceInTheNextFrame) {
    HeadlessWorld world;
    world.Spawn<engine::KeyRemap>("Intro");
    world.StartScene();
    auto downs = DownFrames(world, KeyCode::Space, 6, [&](int f) {
        if (f == 2) world.Press(KeyCode::Mouse0);
    });
    // The click goes in with frame 2 and Space follows once, in frame 3.
    EXPECT_EQ(downs, std::vector<int>{3});
}

TEST(KeyRemap, UnknownKeysAreNamedAndIgnored) {
    engine::LogCapture log;
    HeadlessWorld world;
    world.Spawn<engine::KeyRemap>("Intro", [](engine::KeyRemap& r) { r.to = "Spacebar"; });
    world.StartScene();
    EXPECT_TRUE(log.Contains("KeyRemap on 'Intro': unknown key 'Spacebar'"));
    auto downs = DownFrames(world, KeyCode::Space, 3, [&](int f) {
        if (f == 1) world.Press(KeyCode::Mouse0);
    });
    // Three frames are enough, since a working remap would answer the click of frame 1 in frame 2.
    EXPECT_TRUE(downs.empty());
}

TEST(KeyButton, FeedPressesItsKeyInTheNextFrame) {
    HeadlessWorld world;
    auto& button = world.Spawn<engine::KeyButton>("Tap To Continue");
    world.StartScene();
    button.Feed();
    auto downs = DownFrames(world, KeyCode::Space, 3);
    EXPECT_EQ(downs, std::vector<int>{1});
}

}  // namespace
