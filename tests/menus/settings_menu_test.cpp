// The settings screen on the real scenes: opened from the main menu and the pause screen, its
// arrows change a setting at once (the brightness with its calibration mark), and Back (or
// Escape) saves and closes it without unpausing; held upright, it is one column a finger can use.
#include "menus/settings_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_manager.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/captions.h"
#include "platform/core/log.h"
#include "platform/render/screen_effects.h"
#include "platform/settings/memory_settings_store.h"
#include "platform/settings/settings_service.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_system.h"
#include "support/game_scene.h"
#include "support/scene_fixture.h"

namespace {

using engine::testing::HeadlessWorld;

// The world's settings kept in a store the test can read.
engine::MemorySettingsStore& UseMemoryStore(engine::World& world) {
    auto store = std::make_unique<engine::MemorySettingsStore>();
    auto& ref = *store;
    world.GetFacility<engine::SettingsService>().Use(std::move(store));
    return ref;
}

void PressButton(HeadlessWorld& world, const std::string& path) {
    test::Get<engine::Button>(world, path).Press();
    world.StepFrame();
}

// The main menu with its settings screen open, its settings kept in `store`.
struct MenuWithSettings {
    MenuWithSettings() {
        test::LoadBuildScene(world, 0);
        world.StepFrame();
        PressButton(world, "Menu Canvas/Main Panel/Settings Button");
    }
    HeadlessWorld world;
    engine::MemorySettingsStore& store = UseMemoryStore(world);
};

}  // namespace

TEST(SettingsMenu, FromTheMainMenuItsArrowsChangeASettingAtOnceAndBackSavesIt) {
    MenuWithSettings menu;
    HeadlessWorld& world = menu.world;
    engine::MemorySettingsStore& store = menu.store;
    ASSERT_TRUE(test::Find(world, "Settings/Panel").activeInHierarchy());
    auto& volume = test::Get<engine::Label>(world, "Settings/Panel/Row masterVolume/Value");
    EXPECT_EQ(volume.text, "100%");

    PressButton(world, "Settings/Panel/Row masterVolume/Less");
    PressButton(world, "Settings/Panel/Row masterVolume/Less");
    EXPECT_EQ(volume.text, "80%");
    EXPECT_FLOAT_EQ(world.GetFacility<engine::AudioSystem>().volume(), 0.8f) << "heard at once";
    PressButton(world, "Settings/Panel/Row captions/More");
    EXPECT_TRUE(world.GetFacility<engine::Captions>().enabled());
    EXPECT_TRUE(store.text().empty()) << "saved when the screen closes";

    world.Press(engine::KeyCode::Escape);  // the back key
    world.StepFrame();
    EXPECT_FALSE(test::Find(world, "Settings/Panel").activeInHierarchy());
    engine::PlayerSettings saved = engine::PlayerSettings::Parse(store.text(), "saved");
    EXPECT_FLOAT_EQ(saved.masterVolume, 0.8f);
    EXPECT_TRUE(saved.captions);

    // Opened again, it shows what was chosen.
    PressButton(world, "Menu Canvas/Main Panel/Settings Button");
    EXPECT_EQ(volume.text, "80%");
}

TEST(SettingsMenu, FromThePauseScreenEscapeClosesItAndTheGameStaysPaused) {
    test::GameScene game;
    game.WakeUp();
    game.world.Press(engine::KeyCode::Escape);
    game.world.StepFrame();
    ASSERT_TRUE(game.game().IsPaused());

    PressButton(game.world, "Pause Screen/Settings Button");
    ASSERT_TRUE(game.Find("Settings/Panel").activeInHierarchy());
    PressButton(game.world, "Settings/Panel/Row invertLook/More");
    EXPECT_TRUE(game.world.input().invertLook);

    game.world.Press(engine::KeyCode::Escape);
    game.world.StepFrame();
    EXPECT_FALSE(game.Find("Settings/Panel").activeInHierarchy());
    EXPECT_TRUE(game.game().IsPaused()) << "the same Escape does not also resume the game";
}

TEST(SettingsMenu, BrightnessTakesEffectAtOnceAndItsCalibrationMarkFollowsIt) {
    MenuWithSettings menu;
    HeadlessWorld& world = menu.world;
    engine::MemorySettingsStore& store = menu.store;
    auto& value = test::Get<engine::Label>(world, "Settings/Panel/Row brightness/Value");
    auto& across = test::Get<engine::Image>(world, "Settings/Panel/Row brightness/Mark/Across");
    auto& down = test::Get<engine::Image>(world, "Settings/Panel/Row brightness/Mark/Down");
    auto& screen = world.GetFacility<engine::ScreenEffects>();
    EXPECT_EQ(value.text, "100%");
    const float tuned = across.color.r;
    EXPECT_GT(tuned, 0.01f) << "barely visible on black";
    EXPECT_LT(tuned, 0.06f);

    struct Case {
        const char* arrow;
        int presses;
        const char* shown;
        float brightness;
        float markAtLeast, markAtMost;  // the symbols' shade against the tuned one
    };
    const Case cases[] = {{"More", 3, "130%", 1.3f, 3, 5},
                          {"More", 4, "150%", 1.5f, 4.5f, 6.5f},  // no further than 150%
                          {"Less", 12, "50%", 0.5f, 0.4f, 0.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        for (int i = 0; i < c.presses; ++i)
            PressButton(world, std::string("Settings/Panel/Row brightness/") + c.arrow);
        EXPECT_EQ(value.text, c.shown);
        EXPECT_FLOAT_EQ(screen.brightness, c.brightness) << "the picture takes it at once";
        EXPECT_GE(across.color.r, tuned * c.markAtLeast);
        EXPECT_LE(across.color.r, tuned * c.markAtMost);
        EXPECT_EQ(down.color, across.color);
    }

    world.Press(engine::KeyCode::Escape);
    world.StepFrame();
    EXPECT_FLOAT_EQ(engine::PlayerSettings::Parse(store.text(), "saved").brightness, 0.5f);
}

TEST(SettingsMenu, ARowNamingNoSettingIsReported) {
    HeadlessWorld world;
    engine::LogCapture log;
    world.Spawn<SettingsMenu>("Settings", [](SettingsMenu& m) { m.rows = {{"loudness", {}}}; });
    world.StartScene();
    EXPECT_TRUE(
        log.Contains("SettingsMenu on 'Settings': rows[0].field 'loudness' is not a setting"));
}

// From the pause screen the settings lie over the paused game itself: the pause screen's dimming
// and buttons step aside and the panel lets the building show through (its calibration mark
// stays on black), so a brightness or graphics change is seen where it matters; Back brings the
// pause screen back as it was. From the main menu the panel stays opaque.
TEST(SettingsMenu, FromThePauseScreenThePausedGameShowsThroughAndThePauseScreenComesBack) {
    test::GameScene game;
    game.WakeUp();
    game.world.Press(engine::KeyCode::Escape);
    game.world.StepFrame();
    ASSERT_TRUE(game.game().IsPaused());
    const char* pauseParts[] = {"Dim", "Title", "Resume Button", "Settings Button", "Quit Button"};
    auto partsShown = [&](bool shown) {
        for (const char* part : pauseParts)
            EXPECT_EQ(game.Find(std::string("Pause Screen/") + part).activeInHierarchy(), shown)
                << part;
    };
    partsShown(true);

    PressButton(game.world, "Pause Screen/Settings Button");
    partsShown(false);
    EXPECT_TRUE(test::Get<engine::Canvas>(game.world, "Pause Screen").enabled()) << "still paused";
    EXPECT_LE(test::Get<engine::Image>(game.world, "Settings/Panel").color.a, 0.6f);
    EXPECT_EQ(test::Get<engine::Image>(game.world, "Settings/Panel/Row brightness/Mark").color,
              engine::Color::Black());

    PressButton(game.world, "Settings/Panel/Back Button");
    partsShown(true);
    EXPECT_TRUE(game.game().IsPaused());

    MenuWithSettings menu;
    EXPECT_EQ(test::Get<engine::Image>(menu.world, "Settings/Panel").color.a, 1);
}

// Only what the settings stepped aside comes back when they close.
TEST(SettingsMenu, WhatWasHiddenBeforeTheSettingsOpenedStaysHidden) {
    HeadlessWorld world;
    auto& panel = world.SpawnObject("Panel");
    auto& shown = world.SpawnObject("Shown");
    auto& hidden = world.SpawnObject("Hidden");
    hidden.SetActive(false);
    auto& menu = world.Spawn<SettingsMenu>("Settings", [&](SettingsMenu& m) {
        m.panel = engine::Ref<engine::GameObject>(&panel);
        m.hideWhileOpen = {engine::Ref<engine::GameObject>(&shown),
                           engine::Ref<engine::GameObject>(&hidden)};
    });
    world.StartScene();
    UseMemoryStore(world);
    menu.Open();
    EXPECT_FALSE(shown.activeSelf());
    menu.Close();
    EXPECT_TRUE(shown.activeSelf());
    EXPECT_FALSE(hidden.activeSelf());
}

namespace {

struct Laid {
    std::string path;
    engine::Rect rect;
};

// Every button under `root` and where it lies on `screen` (CSS pixels of a phone).
std::vector<Laid> ButtonsOn(HeadlessWorld& world, const std::string& root, engine::Vector2 screen) {
    world.GetFacility<engine::UISystem>().SetScreenSize(screen);
    world.StepFrame();
    std::vector<engine::Button*> buttons;
    test::Find(world, root).GetComponentsInChildren(buttons);
    std::vector<Laid> out;
    for (engine::Button* b : buttons)
        if (b->visible()) out.push_back({b->gameObject().path(), b->ScreenRect(screen)});
    return out;
}

// Each button a finger's size (40 CSS pixels), on the screen, clear of the others, and the one
// a tap at its middle presses.
void ExpectFingerSized(HeadlessWorld& world, const std::vector<Laid>& laid, engine::Vector2 size) {
    const engine::Rect screen{0, 0, size.x, size.y};
    auto& ui = world.GetFacility<engine::UISystem>();
    for (size_t i = 0; i < laid.size(); ++i) {
        SCOPED_TRACE(laid[i].path);
        const engine::Rect& r = laid[i].rect;
        EXPECT_GE(r.width, 40.0f);
        EXPECT_GE(r.height, 40.0f);
        EXPECT_TRUE(screen.Encloses(r));
        const engine::Vector2 middle{r.x + r.width / 2, r.y + r.height / 2};
        EXPECT_EQ(ui.ButtonAt(middle), &test::Get<engine::Button>(world, laid[i].path));
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(r.Overlaps(laid[j].rect)) << "over " << laid[j].path;
    }
}

void ExpectSameLayout(const std::vector<Laid>& now, const std::vector<Laid>& before) {
    ASSERT_EQ(now.size(), before.size());
    for (size_t i = 0; i < now.size(); ++i) {
        SCOPED_TRACE(now[i].path);
        EXPECT_EQ(now[i].path, before[i].path);
        EXPECT_FLOAT_EQ(now[i].rect.x, before[i].rect.x);
        EXPECT_FLOAT_EQ(now[i].rect.y, before[i].rect.y);
        EXPECT_FLOAT_EQ(now[i].rect.width, before[i].rect.width);
        EXPECT_FLOAT_EQ(now[i].rect.height, before[i].rect.height);
    }
}

constexpr engine::Vector2 kLandscape{844, 390}, kUpright{390, 844};

}  // namespace

// A phone held upright is 390 CSS pixels across; two columns of rows would leave arrows of 23,
// where a finger wants 40. Upright the rows stack in one column of that size, and turned back to
// landscape the screen is as it was.
TEST(SettingsMenu, HeldUprightItsRowsStackInOneColumnOfArrowsAFingerCanTap) {
    MenuWithSettings menu;
    HeadlessWorld& world = menu.world;
    const std::string panel = "Settings/Panel";
    const std::vector<Laid> before = ButtonsOn(world, panel, kLandscape);
    const std::vector<Laid> up = ButtonsOn(world, panel, kUpright);
    ASSERT_EQ(up.size(), before.size());
    ASSERT_GE(up.size(), 31u) << "two arrows a row and Back";
    ExpectFingerSized(world, up, kUpright);
    // One column, in the rows' order: the second column's first row under the first's last.
    auto nameRect = [&](const char* field) {
        return test::Get<engine::Label>(world, panel + "/Row " + field + "/Name")
            .ScreenRect(kUpright);
    };
    const engine::Rect first = nameRect("lookSensitivityTouch"), last = nameRect("voiceVolume"),
                       next = nameRect("captions");
    EXPECT_FLOAT_EQ(next.x, first.x);
    EXPECT_GT(next.y, last.y + last.height - 0.01f);
    const engine::Rect screen{0, 0, kUpright.x, kUpright.y};
    EXPECT_TRUE(screen.Encloses(first));
    EXPECT_TRUE(screen.Encloses(nameRect("haptics")));

    ExpectSameLayout(ButtonsOn(world, panel, kLandscape), before);
}

// The main menu's buttons too: upright they grow to a finger's size, and come back as they were.
TEST(SettingsMenu, HeldUprightTheMainMenusButtonsAreAFingersSize) {
    HeadlessWorld world;
    test::LoadBuildScene(world, 0);
    world.StepFrame();
    const std::string panel = "Menu Canvas/Main Panel";
    const std::vector<Laid> before = ButtonsOn(world, panel, kLandscape);
    const std::vector<Laid> up = ButtonsOn(world, panel, kUpright);
    ASSERT_EQ(up.size(), 4u) << "Play, Credits, Settings, Quit";
    ExpectFingerSized(world, up, kUpright);
    ExpectSameLayout(ButtonsOn(world, panel, kLandscape), before);
}
