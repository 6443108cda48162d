// Who has the screen: a button that answers to a key takes that key from the game while it shows
// (Escape closes a note without also pausing), and a cutscene that owns the screen hides the
// HUD's canvas and the touch controls from its start until it stops, however it stops.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/testing/headless_world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/touch_controls.h"
#include "platform/ui/ui_system.h"

namespace {

using engine::KeyCode;
using engine::testing::HeadlessWorld;

// The game's side of a key: whether Escape went down in its Update.
class EscapeReader : public engine::Component {
public:
    int downs = 0;

protected:
    void Update() override { downs += engine::Input::GetKeyDown(KeyCode::Escape); }
};

struct KeyedButtons {
    HeadlessWorld world;
    EscapeReader& game = world.Spawn<EscapeReader>("Game");
    engine::Canvas& notes =
        world.Spawn<engine::Canvas>("Notes", [](engine::Canvas& c) { c.sortOrder = 20; });
    engine::Canvas& ad =
        world.Spawn<engine::Canvas>("Ad", [](engine::Canvas& c) { c.sortOrder = 30; });
    engine::Button& close = Keyed(notes, "Close", "Escape");
    engine::Button& skip = Keyed(ad, "Skip", "Escape");
    int closes = 0, skips = 0;

    KeyedButtons() {
        world.StartScene();
        close.onClick.AddListener([this](std::span<const engine::ArgValue>) { ++closes; });
        skip.onClick.AddListener([this](std::span<const engine::ArgValue>) { ++skips; });
    }
    engine::Button& Keyed(engine::Canvas& canvas, const char* name, const char* key) {
        return world.Spawn<engine::Button>(
            name, [key](engine::Button& b) { b.key = key; }, &canvas.transform());
    }
    void Escape() {
        world.Press(KeyCode::Escape);
        world.StepFrame();
    }
};

TEST(ButtonKeys, TheTopmostShowingButtonTakesItsKeyFromTheGame) {
    struct Case {
        const char* what;
        bool notesOn, adOn, skipInteractable;
        int closes, skips, gameDowns;
    };
    const Case cases[] = {
        {"both show: the ad is on top", true, true, true, 0, 1, 0},
        {"the ad's button cannot be pressed", true, true, false, 1, 0, 0},
        {"only the notes show", true, false, true, 1, 0, 0},
        {"neither shows: the game has the key", false, false, true, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyedButtons t;
        t.notes.SetEnabled(c.notesOn);
        t.ad.gameObject().SetActive(c.adOn);
        t.skip.interactable = c.skipInteractable;
        t.Escape();
        EXPECT_EQ(t.closes, c.closes);
        EXPECT_EQ(t.skips, c.skips);
        EXPECT_EQ(t.game.downs, c.gameDowns);
        EXPECT_TRUE(t.world.input().GetKey(KeyCode::Escape)) << "the key is still held";
    }
}

TEST(ButtonKeys, OnePressOfTheKeyPressesOnceAndOtherKeysPassBy) {
    KeyedButtons t;
    t.ad.SetEnabled(false);
    // The press hides the notes, as Close does; the next Escape is the game's again.
    t.close.onClick.AddListener(
        [&](std::span<const engine::ArgValue>) { t.notes.SetEnabled(false); });
    t.world.Press(KeyCode::C);
    t.Escape();
    EXPECT_EQ(t.closes, 1);
    EXPECT_EQ(t.game.downs, 0);
    EXPECT_TRUE(t.world.input().GetKeyDown(KeyCode::C));
    t.world.StepFrame();
    t.Escape();
    EXPECT_EQ(t.closes, 1);
    EXPECT_EQ(t.game.downs, 1);
}

TEST(ButtonKeys, AnUnknownKeyIsNamedAndAnswersToNothing) {
    engine::LogCapture log;
    HeadlessWorld world;
    auto& canvas = world.Spawn<engine::Canvas>("Notes");
    auto& button = world.Spawn<engine::Button>(
        "Close", [](engine::Button& b) { b.key = "Esc"; }, &canvas.transform());
    world.StartScene();
    EXPECT_TRUE(log.Contains("Button on 'Notes/Close': unknown key 'Esc'"));
    EXPECT_EQ(button.keyCode(), KeyCode::None);
    EXPECT_EQ(world.GetFacility<engine::UISystem>().ButtonFor(KeyCode::None), nullptr);
}

// A HUD that gives way to cutscenes, a finale label that does not, and the player walking (the
// cursor locked), so the touch controls show.
struct Screen {
    HeadlessWorld world;
    engine::Canvas& hud =
        world.Spawn<engine::Canvas>("HUD", [](engine::Canvas& c) { c.hideInCutscenes = true; });
    engine::Button& hudButton = world.Spawn<engine::Button>("Map", &hud.transform());
    engine::Canvas& escaped = world.Spawn<engine::Canvas>("Escaped");
    engine::CutscenePlayer& kill = Cutscene("Kill", true, 3);
    engine::CutscenePlayer& wakeUp = Cutscene("Wake Up", true, 4);
    engine::CutscenePlayer& sighting = Cutscene("Sighting", false, 1);
    engine::TouchControls& touch = engine::TouchControls::Of(world);

    Screen() {
        world.StartScene();
        world.input().cursorLockState = engine::CursorLockMode::Locked;
        hudButton.anchorMin = {0, 0};
        hudButton.anchorMax = {1, 1};
    }
    engine::CutscenePlayer& Cutscene(const char* name, bool owns, float duration) {
        return world.Spawn<engine::CutscenePlayer>(name, [=](engine::CutscenePlayer& c) {
            c.ownsScreen = owns;
            c.timeline.duration = duration;
        });
    }
    // What the player sees: the HUD (drawn and tappable), the touch controls, the finale label.
    void ExpectHud(bool shown) {
        EXPECT_EQ(hud.shown(), shown);
        EXPECT_EQ(hudButton.visible(), shown);
        EXPECT_EQ(world.GetFacility<engine::UISystem>().ButtonAt({640, 360}) == &hudButton, shown);
        EXPECT_EQ(touch.shown(), shown);
        EXPECT_TRUE(escaped.shown());
    }
};

TEST(CutsceneScreen, TheHudAndTouchControlsGiveWayUntilTheLastOwningCutsceneEnds) {
    Screen s;
    s.ExpectHud(true);
    s.sighting.Play();
    s.world.StepFrame();
    s.ExpectHud(true);  // a sighting leaves the player playing
    s.kill.Play();
    s.ExpectHud(false);
    s.world.StepSeconds(2.9f);
    s.wakeUp.Play();  // the kill ends in the wake-up
    s.kill.Play();    // playing again while it plays counts once
    s.world.StepSeconds(3.5f);
    ASSERT_FALSE(s.kill.isPlaying());
    ASSERT_TRUE(s.wakeUp.isPlaying());
    s.ExpectHud(false);
    s.world.StepSeconds(1);
    ASSERT_FALSE(s.wakeUp.isPlaying());
    s.ExpectHud(true);
}

TEST(CutsceneScreen, AStoppedOrDestroyedCutsceneGivesTheScreenBack) {
    struct Case {
        const char* how;
        std::function<void(Screen&)> end;
    };
    const Case cases[] = {
        {"stopped", [](Screen& s) { s.kill.Stop(); }},
        {"its object deactivated", [](Screen& s) { s.kill.gameObject().SetActive(false); }},
        {"its object destroyed", [](Screen& s) { s.world.Destroy(s.kill.gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Screen s;
        s.kill.Play();
        s.world.StepFrame();
        s.ExpectHud(false);
        c.end(s);
        s.world.StepFrame();
        s.ExpectHud(true);
    }
}

}  // namespace
