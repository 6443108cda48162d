// On the real game scene: the wake-up, the kill and the finale have the screen to themselves (no
// days label, prompt, crosshair or touch controls; the finale's "You escaped." still shows), and
// Escape, or a phone's back key, closes an open note without pausing.
#include <gtest/gtest.h>

#include "game/game_manager.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/touch_controls.h"
#include "support/game_scene.h"

namespace {

using engine::KeyCode;
using test::GameScene;

struct Screen : GameScene {
    engine::Canvas& hud() { return test::Get<engine::Canvas>(world, "HUD"); }
    engine::CutscenePlayer& cutscene(const std::string& name) {
        return test::Get<engine::CutscenePlayer>(world, "Cutscenes/" + name);
    }
    // The HUD and the touch controls show exactly when `playing` is true.
    void ExpectPlaying(bool playing, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(hud().shown(), playing);
        EXPECT_EQ(engine::TouchControls::Of(world).shown(), playing);
    }
};

TEST(CutsceneScreen, TheWakeUpAndTheKillHideTheHudAndTouchControlsUntilControlIsBack) {
    Screen s;
    s.world.StepFrame();
    s.ExpectPlaying(false, "waking up");
    s.WakeUp();
    s.world.StepFrames(10);
    s.ExpectPlaying(true, "awake");

    s.cutscene("Kill").Play();
    s.world.StepSeconds(2);
    s.ExpectPlaying(false, "caught");
    s.world.StepSeconds(2.8f);  // the kill hands over to the wake-up
    ASSERT_TRUE(s.cutscene("Wake Up").isPlaying());
    s.ExpectPlaying(false, "waking up again");
    s.WakeUp();
    s.world.StepFrames(10);
    s.ExpectPlaying(true, "awake again");
    EXPECT_EQ(test::Get<engine::Label>(s.world, "HUD/Days").text, "2 days remaining");
}

// Caught at the sentence machine: its display goes with the rest of the screen, and comes back.
TEST(CutsceneScreen, TheSentenceDisplayHidesDuringTheKill) {
    Screen s;
    s.WakeUp();
    s.Find("Sentence Display").SetActive(true);  // the player stands at the machine
    auto& display = test::Get<engine::Canvas>(s.world, "Sentence Display");
    s.world.StepFrames(2);
    ASSERT_TRUE(display.shown());
    s.cutscene("Kill").Play();
    s.world.StepSeconds(1);
    EXPECT_FALSE(display.shown());
    s.world.StepSeconds(2.5f);
    s.WakeUp();
    s.world.StepFrames(10);
    EXPECT_TRUE(display.shown());
}

TEST(CutsceneScreen, TheFinaleHidesTheHudButShowsYouEscaped) {
    Screen s;
    s.world.scenes().buildList[0] = "scenes/main_menu.json";
    s.WakeUp();
    s.world.StepFrames(10);
    s.cutscene("Finale").Play();
    s.world.StepSeconds(4);
    s.ExpectPlaying(false, "escaping");
    auto& escaped = test::Get<engine::Label>(s.world, "HUD/Escaped");
    EXPECT_TRUE(escaped.visible());
    EXPECT_EQ(escaped.text, "You escaped.");
}

TEST(NotesScreen, EscapeClosesTheNoteAndOnlyTheNextOnePauses) {
    Screen s;
    s.WakeUp();
    s.StandFacing({-17.6f, 0.9f, -13.6f}, {-17.6f, 1.45f, -14.88f});
    auto& notes = test::Get<engine::Canvas>(s.world, "Notes Screen");
    auto& pause = test::Get<engine::Canvas>(s.world, "Pause Screen");
    s.Use();
    ASSERT_TRUE(notes.enabled());
    ASSERT_EQ(engine::Time::timeScale(), 0);

    s.world.Press(KeyCode::Escape);
    s.world.StepFrame();
    EXPECT_FALSE(notes.enabled());
    EXPECT_FALSE(test::Get<engine::Image>(s.world, "Notes Screen/Picture Day One").enabled());
    EXPECT_FALSE(s.game().IsPaused());
    EXPECT_FALSE(pause.enabled());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(s.game()._cantPause);
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Locked);

    s.world.StepFrame();
    s.world.Press(KeyCode::Escape);
    s.world.StepFrame();
    EXPECT_TRUE(s.game().IsPaused());
    EXPECT_TRUE(pause.enabled());
}

// The days left show large over the black while the HUD is hidden: as the building fades in,
// after each capture, and the last capture's "Game Over" long enough to read before the menu.
TEST(CutsceneScreen, TheDayCardShowsTheDaysLeftOverTheBlackAndHoldsGameOverBeforeTheMenu) {
    Screen s;
    auto& card = test::Get<engine::Label>(s.world, "Day Card");
    auto& canvas = test::Get<engine::Canvas>(s.world, "Day Card");
    s.world.StepSeconds(1);
    EXPECT_FALSE(s.hud().shown());
    EXPECT_TRUE(canvas.shown());
    EXPECT_EQ(card.text, "3 days remaining");
    EXPECT_GT(card.color.a, 0.9f) << "waking up the first time";

    s.WakeUp();
    s.world.StepSeconds(2);
    EXPECT_EQ(card.color.a, 0) << "gone while the player plays";
    s.cutscene("Kill").Play();
    s.world.StepSeconds(3.2f);
    EXPECT_EQ(card.text, "2 days remaining");
    EXPECT_GT(card.color.a, 0.9f) << "caught";

    s.WakeUp();
    s.game().days = 1;
    s.cutscene("Kill").Play();
    // Frames with "Game Over" clearly on the card until the main menu replaces the building.
    int gameOverFrames = 0;
    for (int i = 0; i < 600 && s.world.Find("Day Card"); ++i) {
        const auto* shown = s.world.Find("Day Card")->GetComponent<engine::Label>();
        if (shown->text == "Game Over" && shown->color.a > 0.9f) ++gameOverFrames;
        s.world.StepFrame();
    }
    EXPECT_EQ(s.world.Find("Day Card"), nullptr) << "back at the main menu";
    EXPECT_GE(gameOverFrames, 60) << "a second at least to read it";
}

}  // namespace
