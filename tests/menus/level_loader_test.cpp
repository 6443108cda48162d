/*
 * Drives LevelLoader in a headless world, where pressing Space must lead to exactly one load of
 * build index 2, with the black screen drawn first. Each test builds its own LoaderFixture, sends
 * input or calls the loader directly, and then steps frames. Results are read from the scene
 * manager, where pending shows a load under way and history holds the loads to count.
 */
#include "menus/level_loader.h"

#include <gtest/gtest.h>

#include "support/scene_fixture.h"

namespace {

using engine::KeyCode;
using engine::testing::HeadlessWorld;

struct LoaderFixture {
    // Members initialise in declaration order: the world must exist before it spawns anything, and
    // both panels before the loader's setup lambda takes their addresses.
    HeadlessWorld world;
    engine::GameObject& phone = world.SpawnObject("Phone Panel");
    engine::GameObject& black = world.SpawnObject("Black Screen");
    LevelLoader& loader = world.Spawn<LevelLoader>("Loader", [this](LevelLoader& l) {
        l.phonePanel = &phone;
        l.blackScreenPanel = &black;
    });
    LoaderFixture() {
        black.SetActive(false);
        // Three entries make index 2 valid. Its path repeats the first one because LoadsOfTwo
        // looks only at the index.
        world.scenes().buildList = {"scenes/main_menu.json", "scenes/intro.json",
                                    "scenes/main_menu.json"};
        world.StartScene();
    }
    int LoadsOfTwo() {
        int n = 0;
        // The comparison adds 0 or 1, so a history of indices 1, 2, 2 gives 2.
        for (const auto& r : world.scenes().history) n += r.buildIndex == 2;
        return n;
    }
};

TEST(LevelLoader, HidesAndLocksTheCursorAtSceneStart) {
    LoaderFixture f;
    EXPECT_FALSE(engine::Cursor::visible());
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Locked);
}

struct PressCase {
    const char* name;
    // An empty inner list still steps a frame, which is how HeldDown keeps the key down for three
    // frames without new events.
    std::vector<std::vector<const char*>> framesOfInput;  // per frame: "press", "down", "up"
    // GoogleTest finds this friend by argument-dependent lookup and prints the case name instead
    // of raw bytes.
    friend void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }
};

class ContinueKey : public ::testing::TestWithParam<PressCase> {};

TEST_P(ContinueKey, StartsExactlyOneLoadOfTheGameScene) {
    LoaderFixture f;
    for (const auto& frame : GetParam().framesOfInput) {
        for (const char* what : frame) {
            std::string w = what;
            if (w == "press") f.world.input().QueuePress(KeyCode::Space);
            if (w == "down") f.world.input().QueueKeyDown(KeyCode::Space);
            if (w == "up") f.world.input().QueueKeyUp(KeyCode::Space);
        }
        f.world.StepFrame();
    }
    // The extra frames let a wrongly started second load reach the history before it is counted.
    f.world.StepFrames(5);
    EXPECT_EQ(f.LoadsOfTwo(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ContinueKey,
    ::testing::Values(PressCase{"Once", {{"press"}}},
                      PressCase{"ManyInOneFrame", {{"press", "press", "press"}}},
                      PressCase{"InLaterFrames", {{"press"}, {"press"}, {}, {"press"}}},
                      PressCase{"HeldDown", {{"down"}, {}, {}, {}, {"up"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelLoader, BlackScreenIsDrawnBeforeTheBackgroundLoadBegins) {
    LoaderFixture f;
    int blackFramesBeforeLoad = 0;
    f.world.SetRenderCallback([&] {
        engine::GameObject* black = f.world.Find("Black Screen");
        // Checking the history as well as pending keeps frames after the swap from counting as
        // frames before the load.
        bool loadBegun = f.world.scenes().pending || !f.world.scenes().history.empty();
        if (black && black->activeInHierarchy() && !loadBegun) ++blackFramesBeforeLoad;
    });
    f.world.Press(KeyCode::Space);
    f.world.StepFrame();
    EXPECT_FALSE(f.phone.activeSelf());
    EXPECT_TRUE(f.black.activeSelf());
    EXPECT_TRUE(f.loader.isLoading);
    EXPECT_TRUE(f.world.scenes().pending);  // asked for once that frame was drawn
    f.world.StepFrames(3);
    EXPECT_EQ(blackFramesBeforeLoad, 1);
    EXPECT_EQ(f.LoadsOfTwo(), 1);
}

TEST(LevelLoader, LoadSceneCalledDirectlyLoadsWithoutTouchingPanelsOrFlag) {
    LoaderFixture f;
    f.loader.LoadScene(2);
    f.world.StepFrame();  // prepared in the background, not yet swapped in
    EXPECT_EQ(f.LoadsOfTwo(), 0);
    EXPECT_TRUE(f.phone.activeSelf());
    EXPECT_FALSE(f.black.activeSelf());
    EXPECT_FALSE(f.loader.isLoading);
    f.world.StepFrame();
    EXPECT_EQ(f.LoadsOfTwo(), 1);
    EXPECT_EQ(f.world.scenes().activeIndex, 2);
}

}  // namespace
