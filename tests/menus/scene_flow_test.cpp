// The whole way round on the real scene files: menu, intro, game, pause, back to the menu.
#include <gtest/gtest.h>

#include "platform/script/input_script.h"
#include "platform/ui/touch_controls.h"
#include "support/scene_fixture.h"

namespace {

TEST(SceneFlow, MenuIntroGameAndBackLoadEachSceneOnceInOrder) {
    engine::testing::HeadlessWorld world;
    test::LoadBuildScene(world, 0);
    test::RunScript(world, "menu_to_game_and_back.txt", 400);
    EXPECT_TRUE(world.quitRequested());
    EXPECT_EQ(test::LoadedIndices(world), (std::vector<int>{0, 1, 2, 0}));
    // Back in a fresh menu, as first laid out, with time running and the cursor free.
    EXPECT_TRUE(test::Find(world, "Menu Canvas/Main Panel").activeSelf());
    EXPECT_FALSE(test::Find(world, "Menu Canvas/Loading Panel").activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(engine::Cursor::visible());
}

// The intro locks the cursor like the game, but only the game, where the player walks, shows
// the touch controls.
TEST(SceneFlow, TouchControlsShowInTheGameButNotOverTheIntrosPhone) {
    engine::testing::HeadlessWorld world;
    test::LoadBuildScene(world, 1);
    world.StepFrames(3);
    engine::TouchControls& touch = engine::TouchControls::Of(world);
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Locked);
    EXPECT_FALSE(touch.shown());
    world.Press(engine::KeyCode::Space);
    world.StepFrames(360, 1.0f / 60);  // the load, then the wake-up hands over control
    ASSERT_EQ(test::LoadedIndices(world), (std::vector<int>{1, 2}));
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Locked);
    EXPECT_TRUE(touch.shown());
}

}  // namespace
