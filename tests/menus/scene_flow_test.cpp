// The whole way round on the real scene files: menu, intro, game, pause, back to the menu.
#include <gtest/gtest.h>

#include "platform/script/input_script.h"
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

}  // namespace
