/*
 * Checks the main menu's panels and the credit rows by what is drawn in each frame, not only by
 * the final state. MenuFixture builds a small menu of three panels for the MainMenuManager tests,
 * while the last test runs the real menu scene to see it rebuilt after a visit to the intro. Where
 * order matters, a render callback records the state per frame and the test compares that record
 * with the expected sequence.
 */
#include <gtest/gtest.h>

#include "menus/credit_row.h"
#include "menus/main_menu_manager.h"
#include "platform/ui/label.h"
#include "support/scene_fixture.h"

namespace {

using engine::testing::HeadlessWorld;

struct MenuFixture {
    // Declared first because the members below are spawned from it; the panels in turn come before
    // the menu, whose setup lambda takes their addresses.
    HeadlessWorld world;
    engine::GameObject& main = world.SpawnObject("Main Panel");
    engine::GameObject& credits = world.SpawnObject("Credits Panel");
    engine::GameObject& loading = world.SpawnObject("Loading Panel");
    MainMenuManager& menu = world.Spawn<MainMenuManager>("Menu", [this](MainMenuManager& m) {
        m.mainPanel = &main;
        m.creditsPanel = &credits;
        m.loadingPanel = &loading;
    });
    MenuFixture() {
        credits.SetActive(false);
        loading.SetActive(false);
        // PlayGame loads index 1, so the list needs a second entry.
        world.scenes().buildList = {"scenes/main_menu.json", "scenes/intro.json"};
        world.StartScene();
    }
};

TEST(MainMenu, CreditsToggleFromTheStartAndBack) {
    MenuFixture f;
    f.menu.OpenCloseCreditsPanel();
    EXPECT_TRUE(f.credits.activeSelf());
    EXPECT_FALSE(f.main.activeSelf());
    f.menu.OpenCloseCreditsPanel();
    EXPECT_FALSE(f.credits.activeSelf());
    EXPECT_TRUE(f.main.activeSelf());
}

TEST(MainMenu, CreditsUnderAnInactiveParentStillShowTheMainPanel) {
    MenuFixture f;
    engine::GameObject& holder = f.world.SpawnObject("Holder");
    f.credits.transform().SetParent(&holder.transform());
    holder.SetActive(false);
    f.menu.OpenCloseCreditsPanel();
    // The credits' own flag flips on, but the hierarchy keeps them hidden: the menu stays.
    EXPECT_TRUE(f.credits.activeSelf());
    EXPECT_TRUE(f.main.activeSelf());
}

TEST(MainMenu, LoadingPanelIsDrawnBeforeTheIntroReplacesTheMenu) {
    MenuFixture f;
    std::vector<std::pair<int, bool>> drawn;  // (scene index, loading panel shown) per frame
    f.world.SetRenderCallback([&] {
        // Looked up by name in every frame because the scene swap replaces the menu; once the
        // panel is gone, the null check records false.
        engine::GameObject* panel = f.world.Find("Loading Panel");
        drawn.push_back({f.world.scenes().activeIndex, panel && panel->activeInHierarchy()});
    });
    f.menu.PlayGame();
    EXPECT_TRUE(f.loading.activeSelf());
    f.world.StepFrames(3);
    // Guards the indexing of drawn[0] and drawn[1] below.
    ASSERT_GE(drawn.size(), 2u);
    // The fixture starts its objects with StartScene instead of loading a build scene, so the
    // active index is still -1 here.
    EXPECT_EQ(drawn[0], std::make_pair(-1, true));  // the menu frame, panel on
    EXPECT_EQ(test::LoadedIndices(f.world), std::vector<int>{1});
    EXPECT_EQ(drawn[1].first, 1);  // replaced in the next frame
}

TEST(MainMenu, QuitAsksTheApplicationToEnd) {
    MenuFixture f;
    f.menu.QuitGame();
    EXPECT_TRUE(f.world.quitRequested());
    EXPECT_TRUE(f.main.activeSelf());
}

TEST(CreditRow, ShowsThePlaceholderForOneDrawnFrameThenItsCredit) {
    HeadlessWorld world;
    auto& row = world.Spawn<CreditRow>("Row", [](CreditRow& r) { r.credit = "Sound: sox"; });
    auto& label =
        world.AddTo<engine::Label>(row.gameObject(), [](engine::Label& l) { l.text = "..."; });
    std::vector<std::string> drawn;
    world.SetRenderCallback([&] { drawn.push_back(label.text); });
    world.StartScene();
    world.StepFrames(3);
    // The first frame draws the placeholder, the credit is in place by the second, and the third
    // shows that it stays.
    EXPECT_EQ(drawn, (std::vector<std::string>{"...", "Sound: sox", "Sound: sox"}));
}

TEST(CreditRow, AppliesOnceWhenItsHiddenPanelFirstOpensAndNotAgain) {
    HeadlessWorld world;
    engine::GameObject& panel = world.SpawnObject("Credits");
    // Hidden before StartScene, so the row has not been active in the hierarchy until the panel
    // opens further down.
    panel.SetActive(false);
    engine::GameObject& rowObject = world.SpawnObject("Row", &panel.transform());
    world.AddTo<CreditRow>(rowObject, [](CreditRow& r) { r.credit = "Code"; });
    // The label sits on a child: the row finds it among its active descendants.
    engine::GameObject& text = world.SpawnObject("Text", &rowObject.transform());
    auto& label = world.AddTo<engine::Label>(text, [](engine::Label& l) { l.text = "..."; });
    world.StartScene();
    world.StepFrames(2);
    EXPECT_EQ(label.text, "...");  // hidden: nothing applied

    panel.SetActive(true);
    std::vector<std::string> drawn;
    // Installed after the panel opens, so the record holds just the two frames that follow:
    // placeholder, then credit.
    world.SetRenderCallback([&] { drawn.push_back(label.text); });
    world.StepFrames(2);
    EXPECT_EQ(drawn, (std::vector<std::string>{"...", "Code"}));

    // A marker text: if reopening the panel applied the credit again, the label would go back to
    // "Code" within the two frames stepped below.
    label.text = "changed";
    panel.SetActive(false);
    panel.SetActive(true);
    world.StepFrames(2);
    EXPECT_EQ(label.text, "changed");
}

TEST(MainMenuScene, ReturningShowsTheMenuAsFirstLaidOut) {
    HeadlessWorld world;
    test::LoadBuildScene(world, 0);
    auto& menu = test::Get<MainMenuManager>(world, "Menu");
    // Leaves the credits open and the loading panel on, so the checks at the end can pass only if
    // the return discards both changes.
    menu.OpenCloseCreditsPanel();
    menu.PlayGame();
    // One frame draws the loading panel and the next swaps in the intro. The menu reference
    // belongs to the replaced scene and is not used after this.
    world.StepFrames(2);
    ASSERT_EQ(world.scenes().activeIndex, 1);
    engine::SceneManager::LoadScene(0);
    world.StepFrames(2);
    ASSERT_EQ(world.scenes().activeIndex, 0);
    EXPECT_TRUE(test::Find(world, "Menu Canvas/Main Panel").activeSelf());
    EXPECT_FALSE(test::Find(world, "Menu Canvas/Credits Panel").activeSelf());
    EXPECT_FALSE(test::Find(world, "Menu Canvas/Loading Panel").activeSelf());
}

}  // namespace
