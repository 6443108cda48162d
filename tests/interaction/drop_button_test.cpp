// On the real game scene: the phone's drop button is faint while the hands are empty, full while
// the can from the first cell is held, and faint again once it is dropped.
#include <gtest/gtest.h>

#include "interaction/interactions_manager.h"
#include "platform/ui/touch_controls.h"
#include "support/game_scene.h"

namespace {

TEST(DropButton, FollowsWhatTheHandsHold) {
    test::GameScene s;
    engine::TouchControls& touch = engine::TouchControls::Of(s.world);
    s.world.StepFrames(2);
    EXPECT_FALSE(touch.dropReady) << "empty-handed at the start";

    test::RunScript(s.world, "pick_drop_open.txt", 285);
    ASSERT_NE(InteractionsManager::Instance()->EquippedItem(), nullptr);
    EXPECT_TRUE(touch.dropReady) << "the can in hand";

    test::RunScript(s.world, "pick_drop_open.txt", 355);
    ASSERT_EQ(InteractionsManager::Instance()->EquippedItem(), nullptr);
    EXPECT_FALSE(touch.dropReady) << "the can dropped";
}

}  // namespace
